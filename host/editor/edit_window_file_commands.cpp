// SPDX-License-Identifier: MIT
// The File menu's commands on the editor window: Open, Open Recent, Save and Save As, with their
// file dialogs and the questions asked before a save.
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QStatusBar>
#include <QTreeView>
#include <algorithm>

#include "host/editor/edit_window.h"
#include "host/editor/edit_window_p.h"
#include "host/editor/recent_files.h"

using namespace quorvel;

namespace {

const QString kPascalFilter = QStringLiteral("Object Pascal units (*.pas *.dpr *.inc)");
const QString kAllFilesFilter = QStringLiteral("All files (*)");
const QString kUnitFilter = kPascalFilter + QStringLiteral(";;") + kAllFilesFilter;

// The file dialog's size, type and date columns as wide as what they show, the names taking
// the rest: at its own first widths they are cut ("676...tes"). A native dialog has no such view.
void MakeColumnsReadable(QFileDialog& dialog) {
  auto* view = dialog.findChild<QTreeView*>();
  if (view == nullptr) return;
  dialog.resize(std::max(dialog.width(), 760), std::max(dialog.height(), 460));
  QHeaderView* header = view->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::ResizeToContents);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
}

}  // namespace

void TEditWindow::OpenDocument() {
  QFileDialog dialog(this, QStringLiteral("Open Unit"), QFileInfo(file_path_).path(), kUnitFilter);
  dialog.setFileMode(QFileDialog::ExistingFile);
  MakeColumnsReadable(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString path = dialog.selectedFiles().constFirst();
  if (ShowIfOpen(path) || !ChangesMayGo()) return;
  QString error;
  if (!OpenChosenFile(path, error)) ShowError(error);
}

void TEditWindow::FillRecentMenu() {
  recent_menu_->clear();
  const QStringList files = RecentFiles();
  for (int i = 0; i < files.size(); ++i) {
    const QString& path = files.at(i);
    // Numbered for the keyboard; an "&" in a name stays a character.
    const QString caption =
        QStringLiteral("&%1 %2")
            .arg((i + 1) % 10)
            .arg(QString(Shown(path)).replace(QLatin1Char('&'), QStringLiteral("&&")));
    recent_menu_->addAction(caption, this, [this, path] { OpenRecent(path); });
  }
  recent_menu_->setEnabled(!files.isEmpty());
  if (files.isEmpty()) recent_menu_->addAction(QStringLiteral("(none)"))->setEnabled(false);
}

void TEditWindow::OpenRecent(const QString& path) {
  if (!FileNameExists(path)) {
    ForgetRecentFile(path);
    ShowError(QStringLiteral("%1 is no longer there; it is taken off the recent files.")
                  .arg(Shown(path)));
    return;
  }
  if (ShowIfOpen(path) || !ChangesMayGo()) return;
  QString error;
  if (!OpenChosenFile(path, error)) ShowError(error);
}

bool TEditWindow::OpenChosenFile(const QString& path, QString& error) {
  if (!OpenFile(path, error)) return false;
  RememberRecentFile(path);
  OfferRecoveryOf(file_path_);
  return true;
}

bool TEditWindow::Save() {
  if (file_path_.isEmpty()) return SaveAs();
  if (file_read_only_) {
    return SaveAs(
        QStringLiteral("%1 is read-only: save it under another name").arg(DocumentName()));
  }
  return SaveTo(file_path_);
}

bool TEditWindow::SaveAs(const QString& why) {
  // The title says why the dialog came when the user asked only to save.
  const QString title =
      why.isEmpty() ? QStringLiteral("Save Unit As") : QStringLiteral("Save Unit As: %1").arg(why);
  if (!why.isEmpty()) statusBar()->showMessage(why + QLatin1Char('.'));
  QFileDialog dialog(this, title, file_path_);
  MakeColumnsReadable(dialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters({kPascalFilter, kAllFilesFilter});
  // A name without an extension is a unit's name when the units' filter is chosen.
  dialog.setDefaultSuffix(QStringLiteral("pas"));
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
    dialog.setDefaultSuffix(filter == kPascalFilter ? QStringLiteral("pas") : QString());
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  return SaveTo(dialog.selectedFiles().constFirst());
}

bool TEditWindow::SaveTo(const QString& path) {
  // Root may write a file no one may write, but its owner marked it as not to be changed.
  if (QFileInfo(path).isFile() && IsWriteProtected(path)) {
    const auto answer = QMessageBox::warning(
        this, kProgramName,
        QStringLiteral("%1 is write-protected: no one may write it. Save over it anyway?")
            .arg(Shown(path)),
        QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer != QMessageBox::Save) return false;
  }
  if (IsSameDiskFile(path, file_path_, disk_) &&
      CheckDiskFile(path, disk_, false) == DiskState::Changed) {
    const auto answer = QMessageBox::warning(
        this, kProgramName,
        QStringLiteral("%1 changed on disk since it was opened. Save over that change?")
            .arg(DocumentName()),
        QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer != QMessageBox::Save) return false;
  }
  QString error;
  if (SaveFile(path, error, true)) {
    RememberRecentFile(path);
    return true;
  }
  ShowError(error);
  return false;
}
