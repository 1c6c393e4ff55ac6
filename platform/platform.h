// SPDX-License-Identifier: MIT
// Stand-ins for the class library and the window manager the add-in was written against,
// built over Qt. The names are the ones the add-in code uses; a window handle is a widget.
#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>

class QMimeData;
class QObject;
class QWidget;
struct xcb_connection_t;

namespace quorvel {

// --- Window manager -------------------------------------------------------------------------

using HWND = QWidget*;
using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_CHILD = 5;
inline constexpr UINT WM_PASTE = 0x0302;

// A widget's window class: its "windowClass" property when set, else its meta-object class name.
inline constexpr char kWindowClassProperty[] = "windowClass";

// The first top-level window of the class (and title, when one is given); the active window
// wins over the others, as the top of the Z-order would.
HWND FindWindow(const char* className, const char* windowName);
// GW_CHILD: the first direct child window; GW_HWNDNEXT: the next window at the same level.
HWND GetWindow(HWND window, UINT command);
// Copies the window class, cut to maxCount - 1 characters, plus a zero; returns its length.
int GetClassName(HWND window, char* buffer, int maxCount);
// WM_PASTE runs the widget's paste() slot before returning; a null window is ignored.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// --- Class library objects ------------------------------------------------------------------

class TApplication {
 public:
  // Uses the process's Qt application object, creating one when there is none yet.
  TApplication();
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  bool ShowHint() const;
  void SetShowHint(bool show);

  // Takes ownership of a component: it is destroyed with the application object, last taken
  // first destroyed.
  void Own(std::unique_ptr<QObject> component);

 private:
  void AbandonComponents();

  struct State;
  std::unique_ptr<State> state_;
};

class TClipboard {
 public:
  TClipboard() = default;
  virtual ~TClipboard() = default;
  TClipboard(const TClipboard&) = delete;
  TClipboard& operator=(const TClipboard&) = delete;

  // Puts the zero-terminated 8-bit text on the clipboard as plain text. Setting it replaces
  // every format the clipboard held, so nothing is emptied first.
  virtual void SetTextBuf(const char* text);
  // Whether the clipboard still holds, from this object, exactly the text: asks the display
  // server who owns it. Under a ClipboardLock a paste then sees what this saw.
  virtual bool HoldsText(const char* text) const;
  // Another program's claim can leave this process's idea of the display server's time behind
  // it, and the server then refuses every later claim as too old. Catches up, so that the next
  // SetTextBuf takes the clipboard back.
  virtual void CatchUp();

 private:
  // What SetTextBuf put there last; Qt owns the data.
  QPointer<const QMimeData> own_data_;
  std::string own_bytes_;
};

// While one lives, no other program can change who owns the clipboard. On X11 it grabs the
// display server, so keep it short and never wait on another program meanwhile. Elsewhere the
// owner this process sees changes only when it dispatches events, so it does nothing.
class ClipboardLock {
 public:
  ClipboardLock();
  ~ClipboardLock();
  ClipboardLock(const ClipboardLock&) = delete;
  ClipboardLock& operator=(const ClipboardLock&) = delete;

 private:
  xcb_connection_t* grabbed_ = nullptr;
};

// The class library's start-up and exit chain: the application object (hints on), then the
// clipboard object; the exit chain destroys them in reverse. Both calls may be repeated.
void StartClassLibrary();
void StopClassLibrary();
TApplication* Application();  // null outside StartClassLibrary .. StopClassLibrary
TClipboard* Clipboard();      // likewise

}  // namespace quorvel
