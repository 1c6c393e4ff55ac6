// SPDX-License-Identifier: MIT
#include <QClipboard>
#include <QGuiApplication>

#include "lazarus/stand_in_editor_p.h"

TEditControl::TEditControl(QWidget* parent) : QWidget(parent) {}

std::optional<QString> TEditControl::TakePasted() {
  return std::exchange(pasted_, std::nullopt);
}

void TEditControl::paste() {
  // Nothing else may be asked of the display server's other clients now: the IDE's own
  // clipboard would answer with an older time and get nothing.
  pasted_ = QGuiApplication::clipboard()->text();
}

// Never shown: it exists to be found among the top-level windows.
TEditWindow::TEditWindow() : control_(this) {}
