// SPDX-License-Identifier: MIT
// Whether the window system the editor is about to use answers. Asked before the Qt application
// exists: Qt's platform plugin aborts the whole process when it finds no display.
#pragma once

#include <memory>
#include <string>

struct xcb_connection_t;

namespace quorvel {

struct DisplayProbe {
  std::string fault;  // why the editor cannot start, in one line; empty when it may
  // The probe's X connection, to be kept until Qt has made its own: an X server that loses its
  // last client resets, and refuses connections while it does.
  std::shared_ptr<xcb_connection_t> x_connection;
};

// platform is what -platform or QT_QPA_PLATFORM asks for ("xcb", "wayland;xcb", ...), empty for
// Qt's own choice. Left to choose, it picks Wayland (through QT_QPA_PLATFORM) when no X server
// answers but a Wayland compositor does. Platforms other than X11 and Wayland are not looked at.
DisplayProbe ProbeDisplay(const std::string& platform);

}  // namespace quorvel
