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
#include <cerrno>
#include <cstring>

#include "host/batch/batch_script.h"
#include "host/editor/edit_window.h"
#include "host/files/disk_file.h"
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

// Writes all of bytes; returns what went wrong, empty when nothing did.
QString Write(std::FILE* stream, const QByteArray& bytes) {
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

class BatchPlayer {
 public:
  BatchPlayer(TEditWindow& window, std::FILE* out) : window_(window), out_(out) {}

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
        return Write(out_, QGuiApplication::clipboard()->text().toUtf8());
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
    edit->clear();
    edit->insert(text);
    if (edit->text() == text) return {};
    return QStringLiteral(
               "the %1 edit refuses %2: the add-in's text holds only characters of "
               "code page 1252")
        .arg(name, QuotedBatchText(text));
  }

  QString SetBox(const QString& name, bool checked) {
    QCheckBox* box = nullptr;
    QString error = FindControl(name, box);
    if (error.isEmpty()) box->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return error;
  }

  QString Verb(std::int16_t index) {
    const ModalCloser closer;
    window_.RunVerb(index);
    return closer.Failure();
  }

  QString MoveCaret(QTextCursor::MoveOperation where) {
    window_.Editor()->moveCursor(where);
    return {};
  }

  QString CaretAfter(const QString& text) {
    const int after = window_.Editor()->PositionAfter(WithNewlines(text));
    if (after < 0) {
      return QStringLiteral("caret text %1 is not in the editor").arg(QuotedBatchText(text));
    }
    QTextCursor cursor = window_.Editor()->textCursor();
    cursor.setPosition(after);
    window_.Editor()->setTextCursor(cursor);
    return {};
  }

  QString Save(const QString& path, bool force) {
    // As the window does: a file its owner made read-only is not written over unasked.
    if (!force && IsWriteProtected(path)) {
      return QStringLiteral("Cannot save %1: it is write-protected; save %2 force writes over it.")
          .arg(path, QuotedBatchText(path));
    }
    QString error;
    window_.SaveFile(path, error);
    return error;
  }

  TEditWindow& window_;
  std::FILE* out_;
};

}  // namespace

int RunBatchScript(const QByteArray& script, TEditWindow& window, std::FILE* out, std::FILE* err) {
  BatchPlayer player(window, out);
  const QList<QByteArray> lines =
      (script.startsWith("\xEF\xBB\xBF") ? script.mid(3) : script).split('\n');
  for (qsizetype index = 0; index < lines.size(); ++index) {
    QByteArray bytes = lines[index];
    if (bytes.endsWith('\r')) bytes.chop(1);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString line = utf8.decode(bytes);
    ParsedBatchLine parsed = ParseBatchLine(line);
    if (utf8.hasError()) parsed.error = QStringLiteral("the line is not UTF-8 text");
    if (parsed.error.isEmpty()) parsed.error = player.Run(parsed.command);
    if (parsed.error.isEmpty()) continue;
    Write(err, QStringLiteral("line %1: %2\n").arg(index + 1).arg(parsed.error).toUtf8());
    return 2;
  }
  return 0;
}

}  // namespace quorvel
