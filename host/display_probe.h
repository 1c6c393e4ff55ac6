// Whether the window system the editor is about to use answers. Asked before the Qt application
// exists: Qt's platform plugin aborts the whole process when it finds no display.
#pragma once

#include <string>

// platform is what -platform or QT_QPA_PLATFORM asks for ("xcb", "wayland;xcb", ...), empty for
// Qt's own choice. Returns an empty text when the editor may start, else why it cannot, in one
// line. Left to choose, it picks Wayland (through QT_QPA_PLATFORM) when no X server answers but
// a Wayland compositor does. Platforms other than X11 and Wayland are not looked at.
std::string UnreachableDisplay(const std::string& platform);
