// SPDX-License-Identifier: MIT
#include <poll.h>
#include <xcb/xcb.h>

#include <QClipboard>
#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "host/batch/clipboard_owner_p.h"

namespace quorvel {
namespace {

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

// only_if_exists is 0, so the server creates the atom when it is missing. A failed reply gives
// XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Gives XCB_WINDOW_NONE both when nobody owns the selection and when the request fails.
xcb_window_t Owner(xcb_connection_t* connection, xcb_atom_t selection) {
  std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection),
                                    nullptr),
      &std::free);
  return reply ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
}

// Waits for the answer to a conversion request: a SelectionNotify event, whatever it holds.
bool Answered(xcb_connection_t* connection, std::chrono::steady_clock::time_point deadline) {
  pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
  for (;;) {
    // Queued events are drained before blocking. The high bit of response_type marks an event sent
    // by another client, so it is masked off, and a sent SelectionNotify counts too.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
      const bool notify = (event->response_type & 0x7F) == XCB_SELECTION_NOTIFY;
      std::free(event);
      if (notify) return true;
    }
    // A broken connection will never deliver the answer, so the wait ends at once instead of
    // running to the deadline.
    if (xcb_connection_has_error(connection) != 0) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The time left is worked out again on each pass, so wakeups for other events never stretch
    // the wait past the deadline.
    if (left.count() <= 0) return false;
    ::poll(&descriptor, 1, static_cast<int>(left.count()));
  }
}

}  // namespace

bool ClipboardOwnerAnswers(std::chrono::milliseconds within) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
  if (QGuiApplication::clipboard()->ownsClipboard()) return true;
  // A connection of its own: Qt's events stay Qt's, and this wait cannot take one of them.
  int screen_number = 0;
  Connection connection(xcb_connect(nullptr, &screen_number), &xcb_disconnect);
  if (xcb_connection_has_error(connection.get()) != 0) return true;  // Qt's own wait then
  xcb_connection_t* const x = connection.get();
  const xcb_atom_t clipboard = Atom(x, "CLIPBOARD");
  // With no owner, nobody can fail to answer.
  if (Owner(x, clipboard) == XCB_WINDOW_NONE) return true;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
  if (screen == nullptr) return true;
  // This input-only 1x1 window under the root exists only to receive the answer, and it is
  // destroyed after the wait.
  const xcb_window_t window = xcb_generate_id(x);
  xcb_create_window(x, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  // Asks for TARGETS, the owner's list of forms. Only the arrival of a SelectionNotify counts, not
  // what it holds.
  xcb_convert_selection(x, window, clipboard, Atom(x, "TARGETS"), Atom(x, "QUORVEL_TARGETS"),
                        XCB_CURRENT_TIME);
  // Requests stay buffered until flushed. Without the flush the owner never sees the request, and
  // every wait runs out.
  xcb_flush(x);
  const bool answered = Answered(x, std::chrono::steady_clock::now() + within);
  xcb_destroy_window(x, window);
  xcb_flush(x);
  return answered;
}

}  // namespace quorvel
