// SPDX-License-Identifier: MIT
// Whether another program that holds the X clipboard answers at all, asked before Qt reads it:
// Qt waits several seconds for each of the forms it asks for, and then reads nothing.
#pragma once

#include <chrono>

namespace quorvel {

// True when the clipboard's owner answers a request for its forms within the time, when this
// program or nobody owns it, and when there is no X display to ask (the clipboard is then this
// program's own).
bool ClipboardOwnerAnswers(std::chrono::milliseconds within);

}  // namespace quorvel
