// SPDX-License-Identifier: MIT
// What the dialog benchmarks share: a showing timed from its start to the end of the dialog's
// first paint, and the bare dialog the property dialog is measured against.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

namespace quorvel {

using Clock = std::chrono::steady_clock;

// Closes the dialog once it has been painted: its paint event posts the close, which runs after
// the dialog and every control in it are painted, and notes the time then.
class CloseAfterPaint final : public QObject {
 public:
  explicit CloseAfterPaint(QDialog& dialog) : dialog_(dialog) { dialog.installEventFilter(this); }
  ~CloseAfterPaint() override { dialog_.removeEventFilter(this); }
  CloseAfterPaint(const CloseAfterPaint&) = delete;
  CloseAfterPaint& operator=(const CloseAfterPaint&) = delete;

  // Seconds from start to the end of the first paint of one showing run by show.
  double Time(const std::function<void()>& show) {
    painted_.reset();
    const Clock::time_point start = Clock::now();
    show();
    return painted_ ? std::chrono::duration<double>(*painted_ - start).count() : -1;
  }

  // When the last showing's first paint ended, if it was painted.
  std::optional<Clock::time_point> Painted() const { return painted_; }

  bool eventFilter(QObject* /*dialog*/, QEvent* event) override {
    if (event->type() != QEvent::Paint || painted_ || closing_) return false;
    closing_ = true;
    QTimer::singleShot(0, &dialog_, [this] {
      painted_ = Clock::now();
      closing_ = false;
      dialog_.done(0);
    });
    return false;
  }

 private:
  QDialog& dialog_;
  std::optional<Clock::time_point> painted_;
  bool closing_ = false;
};

// The floor: the property dialog's kinds of control, as many, at its size, in a plain QDialog.
class BareDialog final : public QDialog {
 public:
  explicit BareDialog(QSize size) {
    resize(size);
    for (int row = 0; row < 8; ++row) {
      (new QLabel(QStringLiteral("Caption %1").arg(row), this))
          ->setGeometry(8, 8 + 28 * row, 90, 22);
    }
    for (int row = 0; row < 6; ++row) {
      (new QLineEdit(this))->setGeometry(104, 8 + 28 * row, 160, 22);
    }
    (new QCheckBox(QStringLiteral("Read Method"), this))->setGeometry(8, 180, 120, 22);
    (new QCheckBox(QStringLiteral("Write Method"), this))->setGeometry(136, 180, 120, 22);
    (new QPushButton(QStringLiteral("OK"), this))->setGeometry(104, 212, 80, 26);
  }
};

// Waits for the editor's text to be painted, then lets whatever runs after that first paint run,
// as it has when a user first reaches for the menu.
class EditorPainted final : public QObject {
 public:
  EditorPainted() { QCoreApplication::instance()->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && qobject_cast<QPlainTextEdit*>(watched->parent())) {
      QCoreApplication::instance()->removeEventFilter(this);
      QTimer::singleShot(0, &loop_, &QEventLoop::quit);
    }
    return false;
  }

  void Wait() {
    loop_.exec();
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
  }

 private:
  QEventLoop loop_;
};

}  // namespace quorvel
