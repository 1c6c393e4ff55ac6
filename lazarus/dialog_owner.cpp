// SPDX-License-Identifier: MIT
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <cstring>

#include "lazarus/dialog_owner_p.h"
#include "sdk/host_contract.h"

namespace quorvel {

DialogOwner::DialogOwner(unsigned long x_window) {
  if (x_window == 0) return;
  owner_.reset(QWindow::fromWinId(static_cast<WId>(x_window)));
  QCoreApplication::instance()->installEventFilter(this);
}

DialogOwner::~DialogOwner() {
  if (owner_ && QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->removeEventFilter(this);
  }
}

// The show event comes before the window is mapped, and the window manager reads the owner at
// mapping. The dialog sets its own owner (Qt's active window, none here) just before showing.
bool DialogOwner::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
  auto* dialog = static_cast<QWidget*>(watched);
  if (!dialog->isWindow() ||
      std::strcmp(dialog->metaObject()->className(), kPropertyDialogClass) != 0) {
    return false;
  }
  // Showing makes the native window before it sends the event.
  if (QWindow* window = dialog->windowHandle()) window->setTransientParent(owner_.get());
  return false;
}

}  // namespace quorvel
