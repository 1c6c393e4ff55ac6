// SPDX-License-Identifier: MIT
// Real key events through the X server's XTEST extension, as xdotool sends them; apart, because
// Xlib's macros (KeyPress, Bool, Status) clash with Qt's names.
#pragma once

namespace quorvel {

// Whether the server of display (an Xlib Display*) has XTEST.
bool HasXTest(void* display);
// Has the server press and release the x key count times, to the window with the focus.
void PressXKey(void* display, int count);

}  // namespace quorvel
