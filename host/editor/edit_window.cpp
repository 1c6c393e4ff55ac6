#include "host/editor/edit_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>
#include <memory>

#include "codepage/code_page.h"

// The window keeps its name outside the namespace (its window class); what it uses is inside.
using namespace quorvel;

namespace {

const QString kProgramName = QStringLiteral("Quorvel Host");
const QString kUnitFilter =
    QStringLiteral("Object Pascal units (*.pas *.dpr *.inc);;All files (*)");

QString FromShortText(const ShortText& text) {
  return AnsiToUnicode(text.View());
}

QString Shown(const QString& path) {
  return QDir::toNativeSeparators(path);
}

}  // namespace

TEditWindow::TEditWindow(AddinModule* addin, QWidget* parent) : QMainWindow(parent), addin_(addin) {
  editor_ = new TEditControl(this);
  setCentralWidget(editor_);
  resize(800, 600);
  BuildFileMenu();
  BuildEditMenu();
  if (addin_ != nullptr && addin_->Loaded()) BuildAddinMenu(*addin_->Client());
  BuildHelpMenu();
  BuildStatusBar();
  BuildNoticeBar();
  connect(editor_->document(), &QTextDocument::modificationChanged, this,
          &QWidget::setWindowModified);
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &TEditWindow::FileChangedOnDisk);
  connect(editor_, &QPlainTextEdit::cursorPositionChanged, this, &TEditWindow::ShowCaretPosition);
  ShowFileName();
  ShowCaretPosition();
  ShowFormat();
}

void TEditWindow::BuildFileMenu() {
  QMenu* menu = menuBar()->addMenu(QStringLiteral("&File"));
  menu->addAction(QStringLiteral("&New"), QKeySequence::New, this, &TEditWindow::NewDocument);
  menu->addAction(QStringLiteral("&Open..."), QKeySequence::Open, this, &TEditWindow::OpenDocument);
  menu->addAction(QStringLiteral("&Save"), QKeySequence::Save, this, &TEditWindow::Save);
  menu->addAction(QStringLiteral("Save &As..."), QKeySequence::SaveAs, this, &TEditWindow::SaveAs);
  menu->addSeparator();
  menu->addAction(QStringLiteral("New &Window"), QKeySequence(QStringLiteral("Ctrl+Shift+N")), this,
                  &TEditWindow::OpenNewWindow);
  menu->addAction(QStringLiteral("&Close Window"), QKeySequence::Close, this, &QWidget::close);
  menu->addSeparator();
  menu->addAction(QStringLiteral("E&xit"), QKeySequence::Quit, qApp,
                  &QApplication::closeAllWindows);
}

void TEditWindow::BuildEditMenu() {
  QMenu* menu = menuBar()->addMenu(QStringLiteral("&Edit"));
  QAction* undo =
      menu->addAction(QStringLiteral("&Undo"), QKeySequence::Undo, editor_, &QPlainTextEdit::undo);
  QAction* redo =
      menu->addAction(QStringLiteral("&Redo"), QKeySequence::Redo, editor_, &QPlainTextEdit::redo);
  undo->setEnabled(false);
  redo->setEnabled(false);
  connect(editor_, &QPlainTextEdit::undoAvailable, undo, &QAction::setEnabled);
  connect(editor_, &QPlainTextEdit::redoAvailable, redo, &QAction::setEnabled);
  menu->addSeparator();
  menu->addAction(QStringLiteral("Cu&t"), QKeySequence::Cut, editor_, &QPlainTextEdit::cut);
  menu->addAction(QStringLiteral("&Copy"), QKeySequence::Copy, editor_, &QPlainTextEdit::copy);
  menu->addAction(QStringLiteral("&Paste"), QKeySequence::Paste, editor_, &QPlainTextEdit::paste);
  menu->addSeparator();
  menu->addAction(QStringLiteral("Select &All"), QKeySequence::SelectAll, editor_,
                  &QPlainTextEdit::selectAll);
}

void TEditWindow::BuildAddinMenu(TIVCSClient& client) {
  addin_menu_ = menuBar()->addMenu(FromShortText(client.MenuText()));
  const std::int16_t total = client.VerbTotal();
  for (std::int16_t index = 0; index < total; ++index) {
    QAction* action = addin_menu_->addAction(FromShortText(client.VerbText(index)));
    action->setEnabled((client.VerbFlags(index) & kVerbEnabled) != 0);
    connect(action, &QAction::triggered, this, [this, index] { RunVerb(index); });
  }
}

void TEditWindow::BuildHelpMenu() {
  QMenu* menu = menuBar()->addMenu(QStringLiteral("&Help"));
  menu->addAction(QStringLiteral("&About..."), this, &TEditWindow::ShowAbout);
}

void TEditWindow::BuildStatusBar() {
  caret_label_ = new QLabel(this);
  format_label_ = new QLabel(this);
  statusBar()->addPermanentWidget(caret_label_);
  statusBar()->addPermanentWidget(format_label_);
}

void TEditWindow::RunVerb(std::int16_t index) {
  if (addin_ == nullptr || !addin_->Loaded()) return;
  addin_->Client()->RunVerb(index);
}

bool TEditWindow::OpenFile(const QString& path, QString& error) {
  const auto fail = [&error, &path](const QString& reason) {
    error = QStringLiteral("Cannot open %1: %2.").arg(Shown(path), reason);
    return false;
  };
  QByteArray bytes;
  DiskIdentity identity;
  QString reason;
  if (!ReadDiskFile(path, kFileSizeLimit, bytes, identity, reason)) return fail(reason);
  SourceText source;
  if (!DecodeSource(bytes, source, reason)) return fail(reason);
  bytes = QByteArray();  // gone before the text widget takes its copy
  const bool binary = source.text.contains(QChar(0));
  if (!editor_->Load(std::move(source.text), source.other_line_ends)) {
    return fail(QStringLiteral(
        "it holds characters the editor shows through stand-ins, and almost every private use "
        "character too"));
  }
  file_path_ = QFileInfo(path).absoluteFilePath();
  disk_ = identity;
  line_end_ = source.line_end;
  mixed_line_ends_ = !source.other_line_ends.empty();
  encoding_ = source.encoding;
  bom_ = source.bom;
  // The text would survive an edit, but what holds zero bytes is rarely meant to be edited.
  editor_->setReadOnly(binary);
  if (binary) {
    ShowNotice(QStringLiteral("%1 holds zero bytes, as a binary file does: it is open read-only.")
                   .arg(DocumentName()),
               false);
  } else {
    HideNotice();
  }
  WatchFile();
  ShowFileName();
  ShowFormat();
  return true;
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

void TEditWindow::closeEvent(QCloseEvent* event) {
  if (ChangesMayGo()) {
    event->accept();
  } else {
    event->ignore();
  }
}

void TEditWindow::NewDocument() {
  if (!ChangesMayGo()) return;
  editor_->Load(QString(), {});
  editor_->setReadOnly(false);
  file_path_.clear();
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

void TEditWindow::OpenDocument() {
  if (!ChangesMayGo()) return;
  const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open Unit"),
                                                    QFileInfo(file_path_).path(), kUnitFilter);
  if (path.isEmpty()) return;
  QString error;
  if (!OpenFile(path, error)) ShowError(error);
}

bool TEditWindow::Save() {
  if (file_path_.isEmpty()) return SaveAs();
  return SaveTo(file_path_);
}

bool TEditWindow::SaveAs() {
  const QString path =
      QFileDialog::getSaveFileName(this, QStringLiteral("Save Unit As"), file_path_, kUnitFilter);
  if (path.isEmpty()) return false;
  return SaveTo(path);
}

bool TEditWindow::SaveTo(const QString& path) {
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
  if (SaveFile(path, error, true)) return true;
  ShowError(error);
  return false;
}

void TEditWindow::OpenNewWindow() {
  auto* window = new TEditWindow(addin_);
  window->setAttribute(Qt::WA_DeleteOnClose);  // owned by its own closing
  window->move(pos() + QPoint(32, 32));
  window->show();
}

void TEditWindow::ShowAbout() {
  QString addin = QStringLiteral("No add-in is loaded.");
  if (addin_ != nullptr && addin_->Loaded()) {
    addin = QStringLiteral("Add-in: %1\nIdentity: %2")
                .arg(addin_->Path(), FromShortText(addin_->Client()->IdentityText()));
  } else if (addin_ != nullptr) {
    addin += QLatin1Char('\n') + addin_->Error();
  }
  QMessageBox::about(
      this, QStringLiteral("About %1").arg(kProgramName),
      QStringLiteral("%1\nAn editor for Object Pascal units that hosts an add-in.\n\n%2")
          .arg(kProgramName, addin));
}

bool TEditWindow::ChangesMayGo() {
  if (!editor_->document()->isModified()) return true;
  const auto answer = QMessageBox::warning(
      this, kProgramName, QStringLiteral("%1 has unsaved changes. Save them?").arg(DocumentName()),
      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
  if (answer == QMessageBox::Discard) return true;
  if (answer == QMessageBox::Save) return Save();
  return false;
}

void TEditWindow::ShowError(const QString& message) {
  QMessageBox::warning(this, kProgramName, message);
}

QString TEditWindow::DocumentName() const {
  return file_path_.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(file_path_).fileName();
}

void TEditWindow::ShowFileName() {
  setWindowTitle(QStringLiteral("%1[*] - %2").arg(DocumentName(), kProgramName));
  setWindowModified(editor_->document()->isModified());
}

void TEditWindow::ShowCaretPosition() {
  const QTextCursor cursor = editor_->textCursor();
  caret_label_->setText(QStringLiteral("Line %1, Column %2")
                            .arg(cursor.blockNumber() + 1)
                            .arg(cursor.positionInBlock() + 1));
}

void TEditWindow::ShowFormat() {
  format_label_->setText(LineEndsName(line_end_, mixed_line_ends_) + QStringLiteral("  ") +
                         EncodingName(encoding_, bom_));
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
  notice_bar_->addAction(QStringLiteral("&Dismiss"), this, &TEditWindow::HideNotice);
  addToolBar(Qt::TopToolBarArea, notice_bar_);
  notice_bar_->hide();
}

void TEditWindow::ShowNotice(const QString& text, bool reload) {
  notice_label_->setText(text);
  reload_action_->setVisible(reload);
  notice_bar_->show();
}

void TEditWindow::HideNotice() {
  notice_bar_->hide();
}

void TEditWindow::WatchFile() {
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  if (disk_.known && QFileInfo::exists(file_path_)) watcher_.addPath(file_path_);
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
  const QString lose = editor_->document()->isModified()
                           ? QStringLiteral(" Reloading discards the changes made here.")
                           : QString();
  ShowNotice(QStringLiteral("%1 changed on disk.%2").arg(DocumentName(), lose), true);
}

void TEditWindow::ReloadFromDisk() {
  QString error;
  if (!OpenFile(file_path_, error)) ShowError(error);
}

namespace quorvel {

QList<TEditWindow*> OpenEditWindows(AddinModule* addin, const QStringList& paths,
                                    QStringList& errors) {
  QList<TEditWindow*> windows;
  for (const QString& path : paths) {
    auto window = std::make_unique<TEditWindow>(addin);
    QString error;
    if (!window->OpenFile(path, error)) {
      errors << error;
      continue;
    }
    windows << window.release();
  }
  if (windows.isEmpty()) windows << new TEditWindow(addin);
  const TEditWindow* previous = nullptr;
  for (TEditWindow* window : windows) {
    window->setAttribute(Qt::WA_DeleteOnClose);  // owned by its own closing
    // A cascade, as New Window places its window, so that every title shows.
    if (previous != nullptr) window->move(previous->pos() + QPoint(32, 32));
    window->show();
    previous = window;
  }
  return windows;
}

}  // namespace quorvel
