// SPDX-License-Identifier: MIT
#include <qpa/qplatformnativeinterface.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>

#include "platform/display_server_p.h"
#include "platform/platform.h"

namespace quorvel {

xcb_connection_t* XConnection() {
  const auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  // The name first: resolving the native interface costs more than the rest of the check.
  if (application == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) {
    return nullptr;
  }
  const auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
  return x11 == nullptr ? nullptr : x11->connection();
}

namespace {

// A connection of our own to the same X server, with one unmapped window whose property
// changes tell the server's time. Qt's own way ("gettimestamp") reads its answer from Qt's
// event queue, where an older answer still waits when no events were processed since.
class ServerClock {
 public:
  ServerClock() : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_) != 0) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    if (screen == nullptr) return;
    window_ = xcb_generate_id(connection_);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
  }
  ~ServerClock() { xcb_disconnect(connection_); }
  ServerClock(const ServerClock&) = delete;
  ServerClock& operator=(const ServerClock&) = delete;

  // The server's time now (one round trip), or XCB_CURRENT_TIME when it cannot be had.
  xcb_timestamp_t Now() {
    if (window_ == XCB_NONE) return XCB_CURRENT_TIME;
    // Appending nothing changes nothing, but the server still reports the change, with its time.
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(connection_);
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
      const bool notify = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY;
      const xcb_timestamp_t time =
          notify ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time : XCB_CURRENT_TIME;
      std::free(event);
      if (notify) return time;
    }
    return XCB_CURRENT_TIME;  // the connection broke
  }

 private:
  xcb_connection_t* connection_;
  xcb_window_t window_ = XCB_NONE;
};

}  // namespace

void CatchUpWithDisplayServer() {
  // Qt claims the clipboard with the time of the last X event it processed. Between verbs that
  // process none, that time stays older than another program's claim, and the server ignores
  // every claim of ours from then on.
  if (XConnection() == nullptr) return;
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  QScreen* screen = QGuiApplication::primaryScreen();
  if (native == nullptr || screen == nullptr) return;
  using SetAppTime = void (*)(QScreen*, xcb_timestamp_t);
  // The plug-in hands out every function under one type; void (*)() is the neutral step between.
  const auto set_app_time = reinterpret_cast<SetAppTime>(
      reinterpret_cast<void (*)()>(native->nativeResourceFunctionForScreen("setapptime")));
  if (set_app_time == nullptr) return;
  static ServerClock clock;  // opened on the first catch-up, closed when the module goes
  const xcb_timestamp_t now = clock.Now();
  if (now != XCB_CURRENT_TIME) set_app_time(screen, now);
}

ClipboardLock::ClipboardLock() : grabbed_(XConnection()) {
  if (grabbed_ != nullptr) xcb_grab_server(grabbed_);
}

ClipboardLock::~ClipboardLock() {
  if (grabbed_ == nullptr) return;
  xcb_ungrab_server(grabbed_);
  xcb_flush(grabbed_);  // at once: every other program waits until the server has it
}

}  // namespace quorvel
