// SPDX-License-Identifier: MIT
#include "delivery/delivery.h"

#include <cstring>

#include "sdk/host_contract.h"

namespace quorvel {
namespace {

// Sends the paste request if the clipboard still holds the text. The check and the editor's
// paste each ask the display server who owns the clipboard; the lock keeps the answer the same.
bool PasteIfHeld(const TClipboard& clipboard, const char* text, HWND editor) {
  const ClipboardLock lock;
  if (!clipboard.HoldsText(text)) return false;
  SendMessage(editor, WM_PASTE, 0, 0);
  return true;
}

}  // namespace

const char* NothingPastedReason(DeliveryResult delivery) {
  switch (delivery) {
    case DeliveryResult::NoEditor:
      return "no editor window is open; the text is on the clipboard";
    case DeliveryResult::ClipboardRefused:
      return "another program kept the clipboard";
    case DeliveryResult::Pasted:
      break;
  }
  return "";
}

DeliveryResult DeliverText(const char* text) {
  TClipboard* clipboard = Clipboard();
  if (clipboard == nullptr) return DeliveryResult::ClipboardRefused;
  return DeliverTextThrough(*clipboard, text);
}

DeliveryResult DeliverTextThrough(TClipboard& clipboard, const char* text) {
  clipboard.SetTextBuf(text);
  const HWND editor = FindEditControl();
  bool held = PasteIfHeld(clipboard, text, editor);
  if (!held) {
    // Only a verb that lost the clipboard pays for catching up with the display server.
    clipboard.CatchUp();
    clipboard.SetTextBuf(text);
    held = PasteIfHeld(clipboard, text, editor);
  }
  if (!held) return DeliveryResult::ClipboardRefused;
  return editor != nullptr ? DeliveryResult::Pasted : DeliveryResult::NoEditor;
}

HWND FindEditControl() {
  char class_name[32];
  for (HWND window = GetWindow(FindWindow(kEditWindowClass, nullptr), GW_CHILD); window != nullptr;
       window = GetWindow(window, GW_HWNDNEXT)) {
    GetClassName(window, class_name, sizeof class_name);
    if (std::strcmp(class_name, kEditControlClass) == 0) return window;
  }
  return nullptr;
}

}  // namespace quorvel
