// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QMetaObject>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "codepage/code_page.h"
#include "platform/platform.h"

namespace quorvel {
namespace {

QByteArray WindowClassOf(const QWidget* window) {
  // The class is only ever set as a dynamic property. Most widgets have none, and asking for a
  // property by name first searches every declared one, up the whole class chain.
  if (!window->dynamicPropertyNames().isEmpty()) {
    const QVariant property = window->property(kWindowClassProperty);
    if (property.isValid()) return property.toByteArray();
  }
  // The meta-object's name lives as long as the program: no copy needed.
  return QByteArray::fromRawData(
      window->metaObject()->className(),
      static_cast<qsizetype>(std::strlen(window->metaObject()->className())));
}

// Top-level windows, the active one first: Qt keeps no Z-order, so activation stands in for it.
QWidgetList TopLevelWindowsInOrder() {
  QWidgetList windows = QApplication::topLevelWidgets();
  const QWidget* active = QApplication::activeWindow();
  std::stable_partition(windows.begin(), windows.end(),
                        [active](const QWidget* w) { return w == active; });
  return windows;
}

// A window at the level below a parent: a widget child that is not a window of its own.
HWND AsChildWindow(QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  return widget != nullptr && !widget->isWindow() ? widget : nullptr;
}

// The first child window from the given place in the parent's children on, or null. Walks the
// parent's own list: a verb looks for its editor among the children every time.
HWND FirstChildWindowFrom(const QObjectList& children, QObjectList::const_iterator from) {
  for (auto at = from; at != children.end(); ++at) {
    if (HWND window = AsChildWindow(*at)) return window;
  }
  return nullptr;
}

HWND NextTopLevelWindow(HWND window) {
  const QWidgetList level = TopLevelWindowsInOrder();
  const auto at = std::find(level.begin(), level.end(), window);
  if (at == level.end() || std::next(at) == level.end()) return nullptr;
  return *std::next(at);
}

HWND NextSibling(HWND window) {
  if (window->isWindow()) return NextTopLevelWindow(window);
  const QObjectList& siblings = window->parentWidget()->children();
  const auto at = std::find(siblings.begin(), siblings.end(), window);
  if (at == siblings.end()) return nullptr;
  return FirstChildWindowFrom(siblings, std::next(at));
}

bool IsWindowOf(const QWidget* window, const char* className, const char* windowName) {
  if (WindowClassOf(window) != className) return false;
  return windowName == nullptr || window->windowTitle() == AnsiToUnicode(windowName);
}

}  // namespace

HWND FindWindow(const char* className, const char* windowName) {
  if (className == nullptr || QApplication::instance() == nullptr) return nullptr;
  // The active window comes first in the order; asking it alone spares the walk over every
  // widget of the process that listing the top-level windows takes.
  QWidget* active = QApplication::activeWindow();
  if (active != nullptr && IsWindowOf(active, className, windowName)) return active;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window != active && IsWindowOf(window, className, windowName)) return window;
  }
  return nullptr;
}

HWND GetWindow(HWND window, UINT command) {
  if (window == nullptr) return nullptr;
  if (command == GW_CHILD) {
    const QObjectList& children = window->children();
    return FirstChildWindowFrom(children, children.begin());
  }
  if (command == GW_HWNDNEXT) return NextSibling(window);
  return nullptr;
}

int GetClassName(HWND window, char* buffer, int maxCount) {
  if (window == nullptr || buffer == nullptr || maxCount <= 0) return 0;
  const QByteArray name = WindowClassOf(window);
  const int length = std::min<int>(static_cast<int>(name.size()), maxCount - 1);
  std::memcpy(buffer, name.constData(), static_cast<std::size_t>(length));
  buffer[length] = '\0';
  return length;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM, LPARAM) {
  if (window == nullptr) return 0;
  if (message == WM_PASTE) QMetaObject::invokeMethod(window, "paste", Qt::DirectConnection);
  return 0;
}

}  // namespace quorvel
