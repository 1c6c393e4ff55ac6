// SPDX-License-Identifier: MIT
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QFileInfo>
#include <QLibraryInfo>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "host/display_probe_p.h"

namespace quorvel {
namespace {

// An unset variable and an empty one both come back as an empty string.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The connection when the server answers, else null.
std::shared_ptr<xcb_connection_t> ConnectToXServer(const std::string& display) {
  // xcb_connect returns an object even on failure, so the error flag, not null, tells whether the
  // server answered. Returning null lets the shared pointer disconnect the failed connection.
  std::shared_ptr<xcb_connection_t> connection(xcb_connect(display.c_str(), nullptr),
                                               xcb_disconnect);
  if (xcb_connection_has_error(connection.get()) != 0) return nullptr;
  return connection;
}

// As the Wayland client library finds its compositor: a socket at WAYLAND_DISPLAY, relative to
// XDG_RUNTIME_DIR unless it is a full path.
bool CompositorAnswers(const std::string& display) {
  if (!Environment("WAYLAND_SOCKET").empty()) return true;  // handed over already connected
  std::string path = display.empty() ? "wayland-0" : display;
  if (path.front() != '/') {
    const std::string runtime = Environment("XDG_RUNTIME_DIR");
    if (runtime.empty()) return false;
    path = runtime + "/" + path;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path needs room for the terminating zero, so a path that fills it is refused rather than
  // cut short.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Only a successful connect counts. The socket is closed at once, with no Wayland handshake.
  const bool answers =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return answers;
}

// Looks only for the generic and EGL Wayland plugin files in Qt's plugin directory.
bool QtHasWayland() {
  const QString platforms = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms/";
  return QFileInfo::exists(platforms + "libqwayland-generic.so") ||
         QFileInfo::exists(platforms + "libqwayland-egl.so");
}

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> names;
  std::istringstream stream(list);
  // An empty entry, as in "wayland;;xcb", stays in the list and ends the probe the way any other
  // platform name does.
  for (std::string name; std::getline(stream, name, ';');) names.push_back(name);
  return names;
}

std::string NoXServer(const std::string& display) {
  return "no X server answers at DISPLAY " + (display.empty() ? "(unset)" : display);
}

std::string NoCompositor(const std::string& display) {
  return "no Wayland compositor answers at WAYLAND_DISPLAY " +
         (display.empty() ? "wayland-0" : display);
}

std::string CannotReach(const std::vector<std::string>& faults) {
  std::string line = "quorvel-host cannot reach a display: ";
  // Joins the faults with ", and ": two faults give "...: no X server answers at DISPLAY :0, and
  // no Wayland compositor answers at WAYLAND_DISPLAY wayland-0."
  for (std::size_t i = 0; i < faults.size(); ++i) line += (i == 0 ? "" : ", and ") + faults[i];
  return line + ".";
}

}  // namespace

DisplayProbe ProbeDisplay(const std::string& platform) {
  const std::string x_display = Environment("DISPLAY");
  const std::string wayland_display = Environment("WAYLAND_DISPLAY");
  DisplayProbe probe;
  std::vector<std::string> faults;
  // An explicit list is tried in its order. The first platform that answers ends the probe with no
  // fault. A name other than xcb or wayland* also ends it with no fault, even after earlier names
  // failed.
  if (!platform.empty()) {
    for (const std::string& name : Split(platform)) {
      if (name == "xcb") {
        probe.x_connection = ConnectToXServer(x_display);
        if (probe.x_connection) return probe;
        faults.push_back(NoXServer(x_display));
      } else if (name.rfind("wayland", 0) == 0) {
        if (CompositorAnswers(wayland_display)) return probe;
        faults.push_back(NoCompositor(wayland_display));
      } else {
        return probe;
      }
    }
    if (!faults.empty()) probe.fault = CannotReach(faults);
    return probe;
  }
  // Left to Qt, X comes first, and only when DISPLAY is set. When neither variable is set, no
  // fault is reported and the choice stays with Qt.
  if (!x_display.empty()) {
    probe.x_connection = ConnectToXServer(x_display);
    if (probe.x_connection) return probe;
    faults.push_back(NoXServer(x_display));
  }
  if (!wayland_display.empty()) {
    if (!CompositorAnswers(wayland_display)) {
      faults.push_back(NoCompositor(wayland_display));
    } else if (!QtHasWayland()) {
      faults.push_back("Qt's Wayland platform plugin, which WAYLAND_DISPLAY " + wayland_display +
                       " needs, is not installed (Debian package qt6-wayland)");
    } else {
      // Left to itself, Qt would try X and abort there.
      setenv("QT_QPA_PLATFORM", "wayland", 1);
      return probe;
    }
  }
  if (!faults.empty()) probe.fault = CannotReach(faults);
  return probe;
}

}  // namespace quorvel
