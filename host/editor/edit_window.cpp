// SPDX-License-Identifier: MIT
#include "host/editor/edit_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPoint>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <limits>
#include <memory>

#include "codepage/code_page.h"
#include "host/editor/caret_position_label_p.h"
#include "host/editor/edit_window_p.h"
#include "sdk/version.h"

// The window keeps its name outside the namespace (its window class); what it uses is inside.
using namespace quorvel;

namespace {

QString FromShortText(const ShortText& text) {
  return AnsiToUnicode(text.View());
}

// The column as a user counts it: one per character seen (an emoji, a letter with its accents),
// a tab as one.
int VisibleColumn(const QTextCursor& cursor) {
  const QString text = cursor.block().text();
  const int end = cursor.positionInBlock();
  // Below the combining marks and without surrogates, every unit is a character of its own.
  const auto simple = [](QChar c) { return c.unicode() < 0x300; };
  if (std::all_of(text.cbegin(), text.cbegin() + end, simple)) return end + 1;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int column = 1;
  while (finder.toNextBoundary() != -1 && finder.position() <= end) ++column;
  return column;
}

QStringList LocalFiles(const QMimeData& data) {
  QStringList paths;
  if (!data.hasUrls()) return paths;
  for (const QUrl& url : data.urls()) {
    if (!url.isLocalFile()) return {};
    paths << url.toLocalFile();
  }
  return paths;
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
  BuildFindBar();
  setAcceptDrops(true);
  editor_->viewport()->installEventFilter(this);
  connect(editor_->document(), &QTextDocument::modificationChanged, this,
          &QWidget::setWindowModified);
  connect(editor_, &QPlainTextEdit::cursorPositionChanged, this, &TEditWindow::ShowCaretPosition);
  TakeUntitledNumber();
  recording_ = new DocumentRecording(
      editor_->document(),
      [this] {
        RecoveredDocument document;
        document.path = file_path_;
        document.disk = disk_;
        document.line_end = line_end_;
        document.other_line_ends = editor_->OtherLineEnds();
        document.encoding = encoding_;
        document.bom = bom_;
        return document;
      },
      [this] { return editor_->TextOfReader(); }, this);
  ShowFileName();
  ShowCaretPosition();
  ShowFormat();
}

void TEditWindow::BuildFileMenu() {
  QMenu* menu = menuBar()->addMenu(QStringLiteral("&File"));
  menu->addAction(QStringLiteral("&New"), QKeySequence::New, this, &TEditWindow::NewDocument);
  menu->addAction(QStringLiteral("&Open..."), QKeySequence::Open, this, &TEditWindow::OpenDocument);
  recent_menu_ = menu->addMenu(QStringLiteral("Open &Recent"));
  connect(recent_menu_, &QMenu::aboutToShow, this, &TEditWindow::FillRecentMenu);
  // F5, as in other editors; the changed-on-disk bar offers the same.
  reload_menu_action_ = menu->addAction(QStringLiteral("Re&load"), QKeySequence(Qt::Key_F5), this,
                                        &TEditWindow::ReloadFromDisk);
  reload_menu_action_->setEnabled(false);
  menu->addAction(QStringLiteral("&Save"), QKeySequence::Save, this, &TEditWindow::Save);
  menu->addAction(QStringLiteral("Save &As..."), QKeySequence(QStringLiteral("Ctrl+Shift+S")), this,
                  [this] { SaveAs(); });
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
  QAction* cut =
      menu->addAction(QStringLiteral("Cu&t"), QKeySequence::Cut, editor_, &QPlainTextEdit::cut);
  QAction* copy =
      menu->addAction(QStringLiteral("&Copy"), QKeySequence::Copy, editor_, &QPlainTextEdit::copy);
  cut->setEnabled(false);
  copy->setEnabled(false);
  connect(editor_, &QPlainTextEdit::copyAvailable, cut, &QAction::setEnabled);
  connect(editor_, &QPlainTextEdit::copyAvailable, copy, &QAction::setEnabled);
  menu->addAction(QStringLiteral("&Paste"), QKeySequence::Paste, editor_, &QPlainTextEdit::paste);
  menu->addSeparator();
  menu->addAction(QStringLiteral("Select &All"), QKeySequence::SelectAll, editor_,
                  &QPlainTextEdit::selectAll);
  menu->addSeparator();
  menu->addAction(QStringLiteral("&Find..."), QKeySequence(QStringLiteral("Ctrl+F")), this,
                  [this] { find_bar_->Open(false); });
  menu->addAction(QStringLiteral("R&eplace..."), QKeySequence(QStringLiteral("Ctrl+R")), this,
                  [this] { find_bar_->Open(true); });
  menu->addAction(QStringLiteral("Find &Next"), QKeySequence(QStringLiteral("F3")), this,
                  [this] { find_bar_->FindNext(); });
  menu->addAction(QStringLiteral("Find Pre&vious"), QKeySequence(QStringLiteral("Shift+F3")), this,
                  [this] { find_bar_->FindPrevious(); });
  menu->addAction(QStringLiteral("&Go to Line..."), QKeySequence(QStringLiteral("Ctrl+G")), this,
                  &TEditWindow::AskGoToLine);
}

void TEditWindow::BuildHelpMenu() {
  QMenu* menu = menuBar()->addMenu(QStringLiteral("&Help"));
  menu->addAction(QStringLiteral("&About..."), this, &TEditWindow::ShowAbout);
}

void TEditWindow::BuildStatusBar() {
  caret_label_ = new CaretPositionLabel(this);
  format_label_ = new QLabel(this);
  read_only_label_ = new QLabel(QStringLiteral("Read-only"), this);
  read_only_label_->hide();
  statusBar()->addPermanentWidget(caret_label_);
  statusBar()->addPermanentWidget(format_label_);
  statusBar()->addPermanentWidget(read_only_label_);
}

void TEditWindow::BuildFindBar() {
  // In a tool bar under the text, as the notice bar is above it: the editor stays the window's
  // direct child, where the add-in looks for it.
  find_tool_bar_ = new QToolBar(QStringLiteral("Find"), this);  // owned by the window
  find_tool_bar_->setMovable(false);
  find_tool_bar_->setFloatable(false);
  find_bar_ = new FindBar(editor_, find_tool_bar_);
  find_tool_bar_->addWidget(find_bar_);
  addToolBar(Qt::BottomToolBarArea, find_tool_bar_);
  find_tool_bar_->hide();
  // Escape closes the bar from the text too, as long as the bar is there to close.
  auto* close = new QAction(QStringLiteral("Close Find Bar"), this);  // owned by the window
  close->setShortcut(QKeySequence(Qt::Key_Escape));
  close->setEnabled(false);
  addAction(close);
  connect(close, &QAction::triggered, find_bar_, &FindBar::Close);
  connect(find_tool_bar_, &QToolBar::visibilityChanged, close, &QAction::setEnabled);
  // F3 and Shift+F3 work with the bar closed: what the bar would say goes to the status bar.
  connect(find_bar_, &FindBar::Said, this, [this](const QString& message) {
    if (!find_tool_bar_->isHidden()) return;
    if (message.isEmpty()) {
      statusBar()->clearMessage();
    } else {
      statusBar()->showMessage(message);
    }
  });
}

void TEditWindow::closeEvent(QCloseEvent* event) {
  if (ChangesMayGo()) {
    recording_->Discard();  // saved, or let go on purpose
    event->accept();
  } else {
    event->ignore();
  }
}

void TEditWindow::NewDocument() {
  // As other editors do, a new document comes beside the one shown, never in its place; a window
  // already holding an untouched new document is that new document.
  const bool untouched =
      file_path_.isEmpty() && !editor_->document()->isModified() && editor_->document()->isEmpty();
  if (untouched) return;
  OpenNewWindow();
}

void TEditWindow::OpenNewWindow() {
  auto* window = new TEditWindow(addin_);
  window->setAttribute(Qt::WA_DeleteOnClose);  // owned by its own closing
  window->move(pos() + kCascadeStep);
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
      QStringLiteral("%1 %2\nAn editor for Object Pascal units that hosts an add-in.\n\n%3")
          .arg(kProgramName, QStringLiteral(QUORVEL_VERSION), addin));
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

void TEditWindow::ShowFileName() {
  // Write-protected on disk, or open read-only here: the user may not change what is shown.
  const bool read_only = file_read_only_ || editor_->isReadOnly();
  const QString mark = read_only ? QStringLiteral(" [read-only]") : QString();
  setWindowTitle(QStringLiteral("%1%2[*] - %3").arg(DocumentName(), mark, kProgramName));
  setWindowModified(editor_->document()->isModified());
  // A screen reader names the text area by its document, as the title does.
  editor_->setAccessibleName(DocumentName());
  read_only_label_->setVisible(read_only);
}

void TEditWindow::ShowCaretPosition() {
  const QTextCursor cursor = editor_->textCursor();
  caret_label_->Show(QStringLiteral("Line %1, Column %2")
                         .arg(cursor.blockNumber() + 1)
                         .arg(VisibleColumn(cursor)));
}

void TEditWindow::GoToLine(int line) {
  QTextDocument* const document = editor_->document();
  const int number = std::clamp(line, 1, document->blockCount()) - 1;
  editor_->setTextCursor(QTextCursor(document->findBlockByNumber(number)));
  editor_->centerCursor();
}

void TEditWindow::AskGoToLine() {
  bool ok = false;
  const int lines = editor_->document()->blockCount();
  // Bounded only above by what a number holds: a spin box bounded to the lines drops the digit
  // that passes them, and 99 in a 28-line unit would go to line 9.
  const int line = QInputDialog::getInt(
      this, QStringLiteral("Go to Line"), QStringLiteral("&Line (1 to %1):").arg(lines),
      editor_->textCursor().blockNumber() + 1, 1, std::numeric_limits<int>::max(), 1, &ok);
  if (!ok) return;
  GoToLine(line);
  if (line > lines) {
    statusBar()->showMessage(
        QStringLiteral("Line %1 is past the end; the caret is on line %2, the last.")
            .arg(line)
            .arg(lines));
  }
}

bool TEditWindow::AcceptsDrop(QDropEvent* event) const {
  return event->mimeData() != nullptr && !LocalFiles(*event->mimeData()).isEmpty();
}

void TEditWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (AcceptsDrop(event)) event->acceptProposedAction();
}

void TEditWindow::dropEvent(QDropEvent* event) {
  if (!AcceptsDrop(event)) return;
  event->acceptProposedAction();
  OpenDropped(LocalFiles(*event->mimeData()));
}

bool TEditWindow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched != editor_->viewport() ||
      (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)) {
    return QMainWindow::eventFilter(watched, event);
  }
  auto* drop = static_cast<QDropEvent*>(event);
  if (!AcceptsDrop(drop)) return false;  // text: the editor's own drop
  drop->acceptProposedAction();
  if (type == QEvent::Drop) OpenDropped(LocalFiles(*drop->mimeData()));
  return true;
}

void TEditWindow::OpenDropped(const QStringList& paths) {
  QStringList rest = paths;
  const bool untouched =
      file_path_.isEmpty() && !editor_->document()->isModified() && editor_->document()->isEmpty();
  QStringList errors;
  if (untouched) {
    QString error;
    if (!OpenChosenFile(rest.takeFirst(), error)) errors << error;
  }
  QPoint place = pos();
  for (const QString& path : rest) {
    auto* window = new TEditWindow(addin_);
    window->setAttribute(Qt::WA_DeleteOnClose);  // owned by its own closing
    QString error;
    if (!window->OpenChosenFile(path, error)) {
      errors << error;
      delete window;
      continue;
    }
    place += kCascadeStep;
    window->move(place);
    window->show();
  }
  if (!errors.isEmpty()) ShowError(errors.join(QLatin1Char('\n')));
}

void TEditWindow::ShowFormat() {
  format_label_->setText(LineEndsName(line_end_, mixed_line_ends_) + QStringLiteral("  ") +
                         EncodingName(encoding_, bom_));
}

namespace quorvel {

UnitToOpen UnitFromArgument(const QString& argument) {
  static const QRegularExpression kAtLine(QStringLiteral("^(.+):([0-9]+)$"));
  // Matched on the shown name, as a lone surrogate (an odd byte) fails a match, and cut from the
  // carried one: each odd byte shows as one character in its place.
  const QRegularExpressionMatch match = kAtLine.match(ShownFileName(argument));
  // Looked up by its bytes: a name that is not UTF-8 names its own file, not another.
  if (!match.hasMatch() || FileNameExists(argument)) return {argument, 0};
  bool ok = false;
  const int line = match.captured(2).toInt(&ok);
  if (!ok || line < 1) return {argument, 0};
  return {argument.first(match.capturedLength(1)), line};
}

QList<TEditWindow*> OpenEditWindows(AddinModule* addin, const QList<UnitToOpen>& units,
                                    QStringList& errors) {
  QList<TEditWindow*> windows;
  QList<int> lines;  // each window's, put in place once it is shown and knows its height
  for (const UnitToOpen& unit : units) {
    auto window = std::make_unique<TEditWindow>(addin);
    const QFileInfo file(unit.path);
    // A name that is not there yet is a new unit, as in other editors; a dangling link is not.
    // Looked up by its bytes: a name that is not UTF-8 names its own file, not another.
    const bool there = FileNameExists(unit.path);
    if (!there && file.dir().exists()) {
      window->StartFileAt(unit.path);
      windows << window.release();
      lines << 0;
      continue;
    }
    QString error;
    if (!there) {
      errors << QStringLiteral("Cannot open %1: the folder %2 does not exist.")
                    .arg(Shown(unit.path), Shown(file.path()));
      continue;
    }
    if (!window->OpenChosenFile(unit.path, error)) {
      errors << error;
      continue;
    }
    windows << window.release();
    lines << unit.line;
  }
  if (windows.isEmpty()) {
    windows << new TEditWindow(addin);
    lines << 0;
  }
  const TEditWindow* previous = nullptr;
  for (qsizetype i = 0; i < windows.size(); ++i) {
    TEditWindow* const window = windows.at(i);
    window->setAttribute(Qt::WA_DeleteOnClose);  // owned by its own closing
    // A cascade, as New Window places its window.
    if (previous != nullptr) window->move(previous->pos() + kCascadeStep);
    window->show();
    if (lines.at(i) > 0) window->GoToLine(lines.at(i));
    previous = window;
  }
  return windows;
}

QList<TEditWindow*> OpenEditWindows(AddinModule* addin, const QStringList& paths,
                                    QStringList& errors) {
  QList<UnitToOpen> units;
  for (const QString& path : paths) units.append({path, 0});
  return OpenEditWindows(addin, units, errors);
}

}  // namespace quorvel
