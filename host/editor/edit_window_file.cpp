// SPDX-License-Identifier: MIT
// The editor window's unit on disk: opening, saving, and noticing and reloading another
// program's change.
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <utility>

#include "codepage/code_page.h"
#include "host/editor/edit_window.h"
#include "host/editor/edit_window_p.h"

using namespace quorvel;

bool TEditWindow::ReadUnit(const QString& path, SourceText& source, DiskIdentity& identity,
                           QString& error) const {
  const auto fail = [&error, &path](const QString& reason) {
    error = QStringLiteral("Cannot open %1: %2.").arg(Shown(path), reason);
    return false;
  };
  QByteArray bytes;
  QString reason;
  if (!ReadDiskFile(path, kFileSizeLimit, bytes, identity, reason)) return fail(reason);
  if (!DecodeSource(bytes, source, reason)) return fail(reason);
  return true;
}

bool TEditWindow::OpenFile(const QString& path, QString& error) {
  SourceText source;
  DiskIdentity identity;
  if (!ReadUnit(path, source, identity, error)) return false;
  const bool binary = source.text.contains(QChar(0));
  editor_->Load(std::exchange(source.text, QString()), source.other_line_ends);
  TakeFileState(path, source, identity, binary);
  return true;
}

void TEditWindow::TakeFileState(const QString& path, const SourceText& source,
                                const DiskIdentity& identity, bool binary) {
  file_path_ = QFileInfo(path).absoluteFilePath();
  disk_ = identity;
  line_end_ = source.line_end;
  mixed_line_ends_ = !source.other_line_ends.empty();
  encoding_ = source.encoding;
  bom_ = source.bom;
  // The text would survive an edit, but what holds NUL bytes is rarely meant to be edited.
  editor_->setReadOnly(binary);
  file_read_only_ = IsWriteProtected(file_path_);
  statusBar()->clearMessage();  // it spoke of the file shown before
  if (binary) {
    ShowNotice(QStringLiteral("%1 holds NUL bytes, as a binary file does: it is open read-only.")
                   .arg(DocumentName()),
               false);
  } else {
    HideNotice();
  }
  WatchFile();
  ShowFileName();
  ShowFormat();
}

bool TEditWindow::SaveFile(const QString& path, QString& error, bool overwrite_changed) {
  const auto fail = [&error, &path](const QString& reason) {
    error = QStringLiteral("Cannot save %1: %2.").arg(Shown(path), reason);
    return false;
  };
  if (!overwrite_changed && IsSameDiskFile(path, file_path_, disk_) &&
      CheckDiskFile(path, disk_, false) == DiskState::Changed) {
    return fail(QStringLiteral("it changed on disk since it was opened"));
  }
  SourceText source = DocumentSource();
  // Characters the old code page cannot hold would turn into "?": keep them, in UTF-8.
  const bool widened = source.encoding == SourceEncoding::Windows1252 && !FitsAnsi(source.text);
  if (widened) source.encoding = SourceEncoding::Utf8;
  const SourceEncoding encoding = source.encoding;
  const bool mixed = !source.other_line_ends.empty();
  const QByteArray bytes = EncodeSource(std::move(source));
  DiskIdentity written;
  QString reason;
  if (!WriteDiskFile(path, bytes, written, reason)) return fail(reason);
  file_path_ = QFileInfo(path).absoluteFilePath();
  disk_ = written;
  file_read_only_ = IsWriteProtected(file_path_);
  encoding_ = encoding;
  mixed_line_ends_ = mixed;
  editor_->document()->setModified(false);
  if (!editor_->isReadOnly()) HideNotice();
  WatchFile();
  ShowFileName();
  ShowFormat();
  if (widened) {
    statusBar()->showMessage(
        QStringLiteral("Saved as UTF-8: the text has characters that Windows-1252 cannot hold."));
  }
  return true;
}

QByteArray TEditWindow::FileBytes() const {
  SourceText source = DocumentSource();
  // As SaveFile writes it: what the old code page cannot hold is kept, in UTF-8.
  if (source.encoding == SourceEncoding::Windows1252 && !FitsAnsi(source.text)) {
    source.encoding = SourceEncoding::Utf8;
  }
  return EncodeSource(std::move(source));
}

QByteArray TEditWindow::PrintedText() const {
  SourceText source = DocumentSource();
  source.encoding = SourceEncoding::Utf8;
  source.bom = false;
  return EncodeSource(std::move(source));
}

QString TEditWindow::Notice() const {
  return notice_bar_->isHidden() ? QString() : notice_label_->text();
}

SourceText TEditWindow::DocumentSource() const {
  SourceText source;
  source.text = editor_->Text();
  source.line_end = line_end_;
  source.other_line_ends = editor_->OtherLineEnds();
  source.encoding = encoding_;
  source.bom = bom_;
  return source;
}

void TEditWindow::StartFileAt(const QString& path) {
  editor_->Load(QString(), {});
  editor_->setReadOnly(false);
  file_path_ = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
  if (file_path_.isEmpty()) TakeUntitledNumber();
  file_read_only_ = false;
  statusBar()->clearMessage();
  disk_ = DiskIdentity{};
  line_end_ = LineEnd::CrLf;
  mixed_line_ends_ = false;
  encoding_ = SourceEncoding::Utf8;
  bom_ = false;
  HideNotice();
  WatchFile();
  ShowFileName();
  ShowFormat();
}

void TEditWindow::BuildNoticeBar() {
  // A tool bar, not a frame around the editor: the editor stays the window's direct child.
  notice_bar_ = new QToolBar(QStringLiteral("Notice"), this);  // owned by the window
  notice_bar_->setMovable(false);
  notice_bar_->setFloatable(false);
  notice_label_ = new QLabel(notice_bar_);
  notice_bar_->addWidget(notice_label_);
  reload_action_ =
      notice_bar_->addAction(QStringLiteral("&Reload"), this, &TEditWindow::ReloadFromDisk);
  QAction* dismiss =
      notice_bar_->addAction(QStringLiteral("&Dismiss"), this, &TEditWindow::HideNotice);
  // A tool bar's buttons take no mnemonics of their own: Alt and the marked letter are their
  // keys, live only while the bar is shown.
  reload_action_->setShortcut(QKeySequence(QStringLiteral("Alt+R")));
  dismiss->setShortcut(QKeySequence(QStringLiteral("Alt+D")));
  addToolBar(Qt::TopToolBarArea, notice_bar_);
  notice_bar_->hide();
  // The wording follows the document: unsaved changes made after the notice are warned of too.
  connect(editor_->document(), &QTextDocument::modificationChanged, this, [this] {
    if (changed_on_disk_shown_ && !notice_bar_->isHidden()) ShowChangedOnDisk();
  });
}

void TEditWindow::ShowNotice(const QString& text, bool reload) {
  notice_label_->setText(text);
  reload_action_->setVisible(reload);
  changed_on_disk_shown_ = false;
  notice_bar_->show();
}

void TEditWindow::HideNotice() {
  changed_on_disk_shown_ = false;
  notice_bar_->hide();
}

void TEditWindow::WatchFile() {
  watcher_.Watch(disk_.known ? file_path_ : QString());
  if (reload_menu_action_ != nullptr) reload_menu_action_->setEnabled(disk_.known);
}

void TEditWindow::FileChangedOnDisk() {
  const DiskState state = CheckDiskFile(file_path_, disk_, true);
  WatchFile();  // a file replaced through a rename is watched again under its name
  if (state == DiskState::Unchanged) return;
  if (state == DiskState::Gone) {
    ShowNotice(
        QStringLiteral("%1 is no longer on disk; saving writes it again.").arg(DocumentName()),
        false);
    return;
  }
  ShowChangedOnDisk();
}

void TEditWindow::ShowChangedOnDisk() {
  const QString unsaved =
      editor_->document()->isModified()
          ? QStringLiteral(
                " It has unsaved changes here: Reload asks first, and Undo brings "
                "them back.")
          : QString();
  ShowNotice(QStringLiteral("%1 changed on disk.%2").arg(DocumentName(), unsaved), true);
  changed_on_disk_shown_ = true;
}

void TEditWindow::ReloadFromDisk() {
  if (!disk_.known) return;
  if (editor_->document()->isModified()) {
    QMessageBox ask(QMessageBox::Warning, kProgramName,
                    QStringLiteral("%1 has unsaved changes. Reload it from disk and drop them? "
                                   "Undo brings them back.")
                        .arg(DocumentName()),
                    QMessageBox::Cancel, this);
    const QPushButton* reload =
        ask.addButton(QStringLiteral("&Reload"), QMessageBox::DestructiveRole);
    ask.setDefaultButton(QMessageBox::Cancel);
    ask.exec();
    if (ask.clickedButton() != reload) return;
  }
  SourceText source;
  DiskIdentity identity;
  QString error;
  if (!ReadUnit(file_path_, source, identity, error)) {
    ShowError(error);
    return;
  }
  const bool binary = source.text.contains(QChar(0));
  editor_->setReadOnly(false);  // so that the text can be replaced; TakeFileState sets it again
  editor_->Reload(std::exchange(source.text, QString()), source.other_line_ends);
  editor_->document()->setModified(false);
  TakeFileState(file_path_, source, identity, binary);
  ShowCaretPosition();  // the caret may keep its place in a line that changed
}
