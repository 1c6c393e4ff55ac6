// Moves a verb's text into the host's source editor: onto the clipboard, then a paste request
// to the editor control.
#pragma once

#include "platform.h"

inline constexpr char kEditWindowClass[] = "TEditWindow";
inline constexpr char kEditControlClass[] = "TEditControl";

// Delivers a verb's zero-terminated text through the class library's clipboard object.
void DeliverText(const char* text);
// Puts text on the clipboard and, only when the clipboard then holds exactly that text, asks
// the editor control to paste it. Returns whether the paste request was sent.
bool DeliverTextThrough(TClipboard& clipboard, const char* text);
// The "TEditControl" among the direct children of the first "TEditWindow", or null.
HWND FindEditControl();
