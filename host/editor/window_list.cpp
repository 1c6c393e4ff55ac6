// SPDX-License-Identifier: MIT
// The editor windows as one list: a file already open in one of them is shown there rather than
// opened twice, and each new document has a name of its own ("Untitled", "Untitled 2", ...).
#include <QApplication>
#include <QFileInfo>
#include <QStatusBar>

#include "host/editor/edit_window.h"
#include "host/files/file_name.h"

namespace {

QList<TEditWindow*> EditWindows() {
  QList<TEditWindow*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<TEditWindow*>(widget)) windows << window;
  }
  return windows;
}

}  // namespace

TEditWindow* TEditWindow::WindowHolding(const QString& path) {
  // The file itself, by whichever name: a link or a relative name is the same file.
  const QString wanted = QFileInfo(path).canonicalFilePath();
  if (wanted.isEmpty()) return nullptr;
  for (TEditWindow* window : EditWindows()) {
    if (window->file_path_.isEmpty()) continue;
    if (QFileInfo(window->file_path_).canonicalFilePath() == wanted) return window;
  }
  return nullptr;
}

bool TEditWindow::ShowIfOpen(const QString& path) {
  TEditWindow* holder = WindowHolding(path);
  if (holder == nullptr) return false;
  holder->showNormal();
  holder->raise();
  holder->activateWindow();
  holder->statusBar()->showMessage(
      QStringLiteral("%1 is open in this window.").arg(holder->DocumentName()));
  return true;
}

void TEditWindow::TakeUntitledNumber() {
  untitled_number_ = 0;  // this window's own number is free to take again
  QList<int> taken;
  for (const TEditWindow* window : EditWindows()) {
    if (window != this && window->file_path_.isEmpty()) taken << window->untitled_number_;
  }
  int number = 1;
  while (taken.contains(number)) ++number;
  untitled_number_ = number;
}

QString TEditWindow::DocumentName() const {
  if (!file_path_.isEmpty()) return quorvel::ShownFileName(QFileInfo(file_path_).fileName());
  return untitled_number_ <= 1 ? QStringLiteral("Untitled")
                               : QStringLiteral("Untitled %1").arg(untitled_number_);
}
