// SPDX-License-Identifier: MIT
#include "bench/xtest_keys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace quorvel {

// Only the returned flag is used; the event base, error base and version that the query fills in
// are dropped.
bool HasXTest(void* display) {
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  return XTestQueryExtension(static_cast<Display*>(display), &event_base, &error_base, &major,
                             &minor) != 0;
}

void PressXKey(void* display, int count) {
  auto* x_display = static_cast<Display*>(display);
  const KeyCode x = XKeysymToKeycode(x_display, XK_x);
  for (int i = 0; i < count; ++i) {
    // A release follows each press, so count gives count separate x characters rather than one
    // held key.
    XTestFakeKeyEvent(x_display, x, True, CurrentTime);
    XTestFakeKeyEvent(x_display, x, False, CurrentTime);
  }
  // The fake events sit in Xlib's output buffer until this flush sends them to the server.
  XFlush(x_display);
}

}  // namespace quorvel
