#include "delivery.h"

#include <cstring>

void DeliverText(const char* text) {
  TClipboard* clipboard = Clipboard();
  if (clipboard == nullptr) return;
  DeliverTextThrough(*clipboard, text);
}

bool DeliverTextThrough(TClipboard& clipboard, const char* text) {
  clipboard.SetTextBuf(text);
  // If another program kept the text off the clipboard, a paste would put whatever it held
  // before into the user's source.
  if (clipboard.AsText() != text) return false;
  HWND editor = FindEditControl();
  if (editor == nullptr) return false;
  SendMessage(editor, WM_PASTE, 0, 0);
  return true;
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
