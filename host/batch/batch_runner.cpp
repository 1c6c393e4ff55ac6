// SPDX-License-Identifier: MIT
#include "host/batch/batch_runner.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QTimer>
#include <QValidator>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "host/batch/batch_script.h"
#include "host/batch/clipboard_owner_p.h"
#include "host/editor/edit_window.h"
#include "host/files/disk_file.h"
#include "host/files/kernel_names.h"
#include "sdk/addin_interface.h"
#include "sdk/host_contract.h"

namespace quorvel {
namespace {

// While a verb runs, presses Enter in every modal window that opens, as a user closing the
// dialog at once would. A window that stays open after its Enter is closed and reported.
class ModalCloser final : public QObject {
 public:
  ModalCloser() {
    connect(&timer_, &QTimer::timeout, this, [this] { Visit(); });
    timer_.start(0);
  }

  const QString& Failure() const { return failure_; }

 private:
  void Visit() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    if (pressed_.contains(modal)) {
      failure_ = QStringLiteral("the %1 window did not close on Enter")
                     .arg(QLatin1String(modal->metaObject()->className()));
      modal->close();
      return;
    }
    pressed_.insert(modal);
    QPointer<QWidget> target = modal->focusWidget() != nullptr ? modal->focusWidget() : modal;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(target, &press);
    if (target.isNull()) return;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(target, &release);
  }

  QTimer timer_;
  QSet<QWidget*> pressed_;
  QString failure_;
};

// The add-in's dialog, found the way the add-in finds the editor: a top-level window of its
// window class, which is its meta-object class name.
QWidget* PropertyDialog() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (std::strcmp(window->metaObject()->className(), kPropertyDialogClass) == 0) return window;
  }
  return nullptr;
}

// Keeps the event loop running until a line or the end of input arrives on standard input.
void WaitForInput() {
  if (fcntl(STDIN_FILENO, F_GETFD) == -1) return;
  QEventLoop loop;
  QSocketNotifier notifier(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&loop] {
    char buffer[256];
    const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
    if (count <= 0 || std::memchr(buffer, '\n', static_cast<std::size_t>(count)) != nullptr) {
      loop.quit();
    }
  });
  loop.exec();
}

// Writes all of bytes; returns what went wrong, empty when nothing did. A null stream is the
// standard output that was closed when the program started.
QString Write(std::FILE* stream, const QByteArray& bytes) {
  if (stream == nullptr) {
    return QStringLiteral("cannot write the output: standard output was closed at the start");
  }
  errno = 0;
  const auto size = static_cast<std::size_t>(bytes.size());
  if (std::fwrite(bytes.constData(), 1, size, stream) == size && std::fflush(stream) == 0) {
    return {};
  }
  const int code = errno != 0 ? errno : EIO;
  std::clearerr(stream);
  return QStringLiteral("cannot write the output: %1")
      .arg(QString::fromLocal8Bit(std::strerror(code)));
}

constexpr std::chrono::milliseconds kClipboardPatience{2000};

// What the add-in reads of an edit: ShortText::kCapacity characters, each at most two UTF-16
// units.
constexpr qsizetype kHeadTheAddinReads = 2 * static_cast<qsizetype>(ShortText::kCapacity);

// Whether the edit's own check, which judges each character alone, would let the user type
// rest after what it holds. Checked a piece at a time, each shown to the check in place: a check
// that changed its input would change a copy of its own.
bool RestAccepted(const QLineEdit& edit, QStringView rest) {
  if (edit.validator() == nullptr) return true;
  constexpr qsizetype kPiece = 1 << 16;
  for (qsizetype from = 0; from < rest.size(); from += kPiece) {
    const QStringView in_place = rest.mid(from, kPiece);
    QString piece = QString::fromRawData(in_place.data(), in_place.size());
    int position = static_cast<int>(piece.size());
    if (edit.validator()->validate(piece, position) == QValidator::Invalid) return false;
  }
  return true;
}

class BatchPlayer {
 public:
  BatchPlayer(TEditWindow& window, std::FILE* out, std::FILE* err)
      : window_(window), out_(out), err_(err) {}

  // Runs one command; returns what went wrong, empty when nothing did.
  QString Run(const BatchCommand& command) {
    switch (command.action) {
      case BatchAction::None:
        return {};
      case BatchAction::Set:
        return SetEdit(command.field, command.text);
      case BatchAction::Check:
      case BatchAction::Uncheck:
        return SetBox(command.field, command.action == BatchAction::Check);
      case BatchAction::Verb:
        return Verb(command.verb);
      case BatchAction::CaretStart:
        return MoveCaret(QTextCursor::Start);
      case BatchAction::CaretEnd:
        return MoveCaret(QTextCursor::End);
      case BatchAction::CaretAfter:
        return CaretAfter(command.text);
      case BatchAction::PrintEditor:
        return Write(out_, window_.PrintedText());
      case BatchAction::PrintClipboard:
        return PrintClipboard();
      case BatchAction::Save:
        return Save(command.text, command.force);
      case BatchAction::Pause:
        WaitForInput();
        return {};
    }
    return {};
  }

 private:
  template <typename Control>
  QString FindControl(const QString& name, Control*& control) {
    QWidget* dialog = PropertyDialog();
    if (dialog == nullptr) {
      return QStringLiteral("there is no property dialog (%1)")
          .arg(QLatin1String(kPropertyDialogClass));
    }
    control = dialog->findChild<Control*>(name);
    if (control == nullptr) return QStringLiteral("the property dialog has no %1").arg(name);
    return {};
  }

  QString SetEdit(const QString& name, const QString& text) {
    QLineEdit* edit = nullptr;
    QString error = FindControl(name, edit);
    if (!error.isEmpty()) return error;
    // Inserted, not set, so that the edit's own check applies as it does to the user's typing.
    // The edit gets only the head the add-in reads (255 characters, in at most 510 UTF-16
    // units): a line edit keeps an undo step and a laid-out glyph for every character, some
    // 60 bytes each, so a long text would cost far more than the script. The rest is checked
    // as the edit would check it.
    const QStringView head = QStringView(text).left(kHeadTheAddinReads);
    edit->clear();
    edit->insert(head.toString());
    if (edit->text() == head && RestAccepted(*edit, QStringView(text).mid(head.size()))) return {};
    return QStringLiteral(
               "the %1 edit refuses %2: the add-in's text holds only characters of "
               "code page 1252")
        .arg(name, QuotedForMessage(text));
  }

  QString SetBox(const QString& name, bool checked) {
    QCheckBox* box = nullptr;
    QString error = FindControl(name, box);
    if (error.isEmpty()) box->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return error;
  }

  QString Verb(std::int16_t index) {
    const ModalCloser closer;
    const VerbOutcome outcome = window_.RunVerb(index);
    return closer.Failure().isEmpty() ? outcome.failure : closer.Failure();
  }

  QString PrintClipboard() {
    // Qt waits far longer for an owner that never answers, and then reads it as empty.
    if (!ClipboardOwnerAnswers(kClipboardPatience)) {
      return QStringLiteral("the clipboard's owner did not answer within %1 seconds")
          .arg(kClipboardPatience.count() / 1000);
    }
    return Write(out_, QGuiApplication::clipboard()->text().toUtf8());
  }

  QString MoveCaret(QTextCursor::MoveOperation where) {
    window_.Editor()->moveCursor(where);
    return {};
  }

  QString CaretAfter(const QString& text) {
    const int after = window_.Editor()->PositionAfter(WithNewlines(text));
    if (after < 0) {
      return QStringLiteral("caret text %1 is not in the editor").arg(QuotedForMessage(text));
    }
    QTextCursor cursor = window_.Editor()->textCursor();
    cursor.setPosition(after);
    window_.Editor()->setTextCursor(cursor);
    return {};
  }

  QString Save(const QString& path, bool force) {
    // Standard output and error by any of their names are written to, as a shell would.
    const int descriptor = DescriptorNamed(path);
    if (descriptor == STDOUT_FILENO) return Write(out_, window_.FileBytes());
    if (descriptor == STDERR_FILENO) return Write(err_, window_.FileBytes());
    // As the window does: a file its owner made read-only is not written over unasked. (The
    // kernel's own names are refused with their true reason by the save itself.)
    if (!force && KernelNameReason(path).isEmpty() && IsWriteProtected(path)) {
      return QStringLiteral("Cannot save %1: it is write-protected; save %2 force writes over it.")
          .arg(path, QuotedBatchText(path));
    }
    QString error;
    window_.SaveFile(path, error);
    return error;
  }

  TEditWindow& window_;
  std::FILE* out_;
  std::FILE* err_;
};

}  // namespace

int RunBatchScript(const QByteArray& script, TEditWindow& window, std::FILE* out, std::FILE* err) {
  BatchPlayer player(window, out, err);
  const QList<QByteArray> lines =
      (script.startsWith("\xEF\xBB\xBF") ? script.mid(3) : script).split('\n');
  for (qsizetype index = 0; index < lines.size(); ++index) {
    QByteArray bytes = lines[index];
    if (bytes.endsWith('\r')) bytes.chop(1);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    ParsedBatchLine parsed = ParseBatchLine(utf8.decode(bytes));
    if (utf8.hasError()) parsed.error = QStringLiteral("the line is not UTF-8 text");
    if (parsed.error.isEmpty()) parsed.error = player.Run(parsed.command);
    if (parsed.error.isEmpty()) continue;
    Write(err,
          QStringLiteral("line %1: %2\n").arg(index + 1).arg(OnOneLine(parsed.error)).toUtf8());
    return 2;
  }
  return 0;
}

}  // namespace quorvel
