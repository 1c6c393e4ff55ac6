// SPDX-License-Identifier: MIT
// What the platform layer needs from the display server beneath Qt, where Qt's public face does
// not reach: X11 only; on any other platform these do nothing.
#pragma once

struct xcb_connection_t;

namespace quorvel {

// The X11 connection of Qt's xcb platform; null on any other platform.
xcb_connection_t* XConnection();
// Sets Qt's idea of the X server's time to the server's time now.
void CatchUpWithDisplayServer();

}  // namespace quorvel
