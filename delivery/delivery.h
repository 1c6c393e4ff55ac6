// SPDX-License-Identifier: MIT
// Moves a verb's text into the host's source editor: onto the clipboard, then a paste request
// to the editor control. The editor pastes exactly that text, or nothing.
#pragma once

#include "platform/platform.h"

namespace quorvel {

enum class DeliveryResult {
  Pasted,
  NoEditor,          // the text is on the clipboard, but there is no editor control to paste
  ClipboardRefused,  // another program kept the clipboard: nothing was pasted
};

// Why nothing was pasted, as a user reads it; empty for DeliveryResult::Pasted.
const char* NothingPastedReason(DeliveryResult delivery);

// Delivers a verb's zero-terminated text through the class library's clipboard object.
DeliveryResult DeliverText(const char* text);
// Puts text on the clipboard and asks the editor control to paste it only while the clipboard
// holds exactly that text, with no other program able to take the clipboard in between. When
// another program has taken it, claims it once more before giving up.
DeliveryResult DeliverTextThrough(TClipboard& clipboard, const char* text);
// The "TEditControl" among the direct children of the first "TEditWindow", or null.
HWND FindEditControl();

}  // namespace quorvel
