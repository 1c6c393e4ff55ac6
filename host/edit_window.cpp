/*
 * The editor's main window, built around a TEditControl, which keeps the file path, line end and
 * encoding of its unit. OpenFile and SaveFile are the only places that set them from a file. New,
 * Open and closing first pass ChangesMayGo, which may save through Save or SaveAs. The add-in menu
 * is built once from the client's verbs, and only when the add-in has loaded. Every window, New
 * Window ones included, shares the same add-in. OpenEditWindows opens one window per path and
 * shows them in a cascade.
 */
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <memory>

#include "host.h"
#include "platform.h"

namespace {

const QString kProgramName = QStringLiteral("Quorvel Host");
const QString kUnitFilter =
    QStringLiteral("Object Pascal units (*.pas *.dpr *.inc);;All files (*)");

// Text from the add-in goes through AnsiToUnicode before Qt shows it.
QString FromShortText(const ShortText& text) {
  return AnsiToUnicode(text.View());
}

}  // namespace

// The editor is made before the menus, whose actions connect to it. The status labels are made
// before the Show calls that fill them.
TEditWindow::TEditWindow(AddinModule* addin, QWidget* parent) : QMainWindow(parent), addin_(addin) {
  editor_ = new TEditControl(this);
  setCentralWidget(editor_);
  resize(800, 600);
  BuildFileMenu();
  BuildEditMenu();
  if (addin_ != nullptr && addin_->Loaded()) BuildAddinMenu(*addin_->Client());
  BuildHelpMenu();
  BuildStatusBar();
  // The document's modified flag drives the [*] placeholder of the window title.
  connect(editor_->document(), &QTextDocument::modificationChanged, this,
          &QWidget::setWindowModified);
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
  // There is one action for each verb index from 0 to VerbTotal minus one, so a total of zero or
  // less gives an empty menu. Each action's enabled state is read from the flags only once, here.
  const std::int16_t total = client.VerbTotal();
  for (std::int16_t index = 0; index < total; ++index) {
    QAction* action = addin_menu_->addAction(FromShortText(client.VerbText(index)));
    action->setEnabled((client.VerbFlags(index) & kVerbEnabled) != 0);
    // The index is captured by value, so each action runs its own verb.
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
  SourceText source;
  // After a failed read, the editor and the stored path, line end and encoding stay as they were.
  if (!ReadSourceFile(path, source, error)) return false;
  editor_->setPlainText(source.text);
  // The path is stored absolute, so DocumentName and the Open dialog's folder do not depend on the
  // working directory.
  file_path_ = QFileInfo(path).absoluteFilePath();
  line_end_ = source.line_end;
  encoding_ = source.encoding;
  ShowFileName();
  ShowFormat();
  return true;
}

bool TEditWindow::SaveFile(const QString& path, QString& error) {
  SourceText source{editor_->Text(), line_end_, encoding_};
  // Characters the old code page cannot hold would turn into "?": keep them, in UTF-8.
  const bool widened = encoding_ == SourceEncoding::Windows1252 && !FitsWindows1252(source.text);
  if (widened) source.encoding = SourceEncoding::Utf8;
  // After a failed write, the path and encoding stay as before and the document stays modified.
  if (!WriteSourceFile(path, source, error)) return false;
  file_path_ = QFileInfo(path).absoluteFilePath();
  encoding_ = source.encoding;
  // The flag is cleared only after a successful write, and ChangesMayGo relies on that.
  editor_->document()->setModified(false);
  ShowFileName();
  ShowFormat();
  if (widened) {
    statusBar()->showMessage(
        QStringLiteral("Saved as UTF-8: the text has characters that Windows-1252 cannot hold."));
  }
  return true;
}

QString TEditWindow::DocumentText() const {
  // WithLineEnds turns the editor's \n-only text back into the document's stored line end.
  return WithLineEnds(editor_->Text(), line_end_);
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
  editor_->clear();
  editor_->document()->setModified(false);
  file_path_.clear();
  // A new document starts as CRLF in UTF-8.
  line_end_ = LineEnd::CrLf;
  encoding_ = SourceEncoding::Utf8;
  ShowFileName();
  ShowFormat();
}

void TEditWindow::OpenDocument() {
  if (!ChangesMayGo()) return;
  // The dialog opens in the current file's folder. A cancelled dialog gives an empty path, and
  // nothing changes.
  const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open Unit"),
                                                    QFileInfo(file_path_).path(), kUnitFilter);
  if (path.isEmpty()) return;
  QString error;
  if (!OpenFile(path, error)) ShowError(error);
}

bool TEditWindow::Save() {
  // An untitled document goes through Save As. The result tells ChangesMayGo whether the changes
  // were kept.
  if (file_path_.isEmpty()) return SaveAs();
  QString error;
  if (SaveFile(file_path_, error)) return true;
  ShowError(error);
  return false;
}

bool TEditWindow::SaveAs() {
  const QString path =
      QFileDialog::getSaveFileName(this, QStringLiteral("Save Unit As"), file_path_, kUnitFilter);
  if (path.isEmpty()) return false;
  QString error;
  if (SaveFile(path, error)) return true;
  ShowError(error);
  return false;
}

void TEditWindow::OpenNewWindow() {
  // The new window shares this window's add-in but has its own empty document, 32 pixels down and
  // right of this one.
  auto* window = new TEditWindow(addin_);
  window->setAttribute(Qt::WA_DeleteOnClose);  // owned by its own closing
  window->move(pos() + QPoint(32, 32));
  window->show();
}

void TEditWindow::ShowAbout() {
  QString addin = QStringLiteral("No add-in is loaded.");
  // Shows the add-in's path and identity when it has loaded. When an add-in object exists but did
  // not load, shows its error instead.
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
  // Save is the default button. Cancel, and leaving the box with Escape, both return false.
  if (answer == QMessageBox::Discard) return true;
  // Returns the save's outcome, so a failed or cancelled save keeps the document open.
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
  format_label_->setText(LineEndName(line_end_) + QStringLiteral("  ") + EncodingName(encoding_));
}

QList<TEditWindow*> OpenEditWindows(AddinModule* addin, const QStringList& paths,
                                    QStringList& errors) {
  QList<TEditWindow*> windows;
  for (const QString& path : paths) {
    // A window whose file fails to open is freed by its unique_ptr, and only its error is kept.
    auto window = std::make_unique<TEditWindow>(addin);
    QString error;
    if (!window->OpenFile(path, error)) {
      errors << error;
      continue;
    }
    windows << window.release();
  }
  // When no path was given, or every open failed, one empty window is made so that there is always
  // a window to show.
  if (windows.isEmpty()) windows << new TEditWindow(addin);
  const TEditWindow* previous = nullptr;
  for (TEditWindow* window : windows) {
    // Each window deletes itself when it closes, so the returned pointers are valid only until
    // then.
    window->setAttribute(Qt::WA_DeleteOnClose);  // owned by its own closing
    // A cascade, as New Window places its window, so that every title shows.
    if (previous != nullptr) window->move(previous->pos() + QPoint(32, 32));
    window->show();
    previous = window;
  }
  return windows;
}
