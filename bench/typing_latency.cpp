// SPDX-License-Identifier: MIT
// From a key press to its character painted, in the host's editor window (highlighting, line
// numbers and the current line as they are) beside a bare QPlainTextEdit holding the same text,
// both in this process on a real X server. The keys are real key events: XTest has the server
// send them, as xdotool does, to the window that has the focus. The two alternate, sample by
// sample; prints the medians and their ratio.
//
//   typing_latency UNIT middle|end [SAMPLES]   one key at a time: press, wait for its paint
//   typing_latency UNIT hold [SAMPLES]          100 keys sent at once, as a held key repeats
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "bench/xtest_keys.h"
#include "host/editor/edit_control.h"
#include "host/editor/edit_window.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kHeldKeys = 100;

// Notes when the viewport has been painted after the editor took its last awaited key: the
// paint posts the note, which runs once the whole window's paint is done.
class PaintWatch final : public QObject {
 public:
  explicit PaintWatch(QPlainTextEdit& edit) : edit_(edit) {
    edit.installEventFilter(this);
    edit.viewport()->installEventFilter(this);
  }

  void Expect(int keys) {
    keys_left_ = keys;
    painted_.reset();
  }
  const std::optional<Clock::time_point>& Painted() const { return painted_; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &edit_ && event->type() == QEvent::KeyPress && keys_left_ > 0) --keys_left_;
    if (watched == edit_.viewport() && event->type() == QEvent::Paint && keys_left_ == 0 &&
        !painted_ && !noting_) {
      noting_ = true;
      QTimer::singleShot(0, this, [this] {
        painted_ = Clock::now();
        noting_ = false;
      });
    }
    return false;
  }

 private:
  QPlainTextEdit& edit_;
  int keys_left_ = -1;
  std::optional<Clock::time_point> painted_;
  bool noting_ = false;
};

bool WaitFor(const std::function<bool()>& condition) {
  const QDeadlineTimer deadline(10'000);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
  return true;
}

void PlaceCaret(QPlainTextEdit& edit, bool middle) {
  QTextCursor cursor(edit.document());
  if (middle) {
    cursor.setPosition(
        edit.document()->findBlockByNumber(edit.document()->blockCount() / 2).position());
  } else {
    cursor.movePosition(QTextCursor::End);
  }
  edit.setTextCursor(cursor);
  edit.ensureCursorVisible();
}

// One sample: focus on edit's window, then keys presses of 'x', timed to their paint.
std::optional<double> Type(void* display, QPlainTextEdit& edit, PaintWatch& watch, int keys) {
  QWidget* window = edit.window();
  window->raise();
  window->activateWindow();
  edit.setFocus();
  if (!WaitFor([&] { return QApplication::focusWidget() == &edit && window->isActiveWindow(); })) {
    return std::nullopt;
  }
  // Nothing pending: the paint of an earlier sample must not end this one.
  QCoreApplication::processEvents();
  watch.Expect(keys);
  const Clock::time_point start = Clock::now();
  quorvel::PressXKey(display, keys);
  if (!WaitFor([&] { return watch.Painted().has_value(); })) return std::nullopt;
  return std::chrono::duration<double>(*watch.Painted() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (std::strcmp(argv[2], "middle") != 0 && std::strcmp(argv[2], "end") != 0 &&
                   std::strcmp(argv[2], "hold") != 0)) {
    std::fputs("usage: typing_latency UNIT middle|end|hold [SAMPLES]\n", stderr);
    return 1;
  }
  const bool hold = std::strcmp(argv[2], "hold") == 0;
  const int samples = argc > 3 ? std::max(1, std::atoi(argv[3])) : 21;
  QApplication application(argc, argv);
  auto* x11 = application.nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) {
    std::fputs("typing_latency needs Qt's xcb platform on an X server\n", stderr);
    return 1;
  }
  void* display = x11->display();
  if (!quorvel::HasXTest(display)) {
    std::fputs("the X server has no XTEST extension\n", stderr);
    return 1;
  }

  TEditWindow host;
  QString error;
  if (!host.OpenFile(QString::fromLocal8Bit(argv[1]), error)) {
    std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
    return 1;
  }
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) return 1;
  QMainWindow floor_window;
  auto* floor = new QPlainTextEdit(&floor_window);  // owned by the window
  floor_window.setCentralWidget(floor);
  floor->setPlainText(QString::fromUtf8(file.readAll()));
  for (QWidget* window : {static_cast<QWidget*>(&host), static_cast<QWidget*>(&floor_window)}) {
    window->resize(800, 600);
    window->show();
  }
  QPlainTextEdit& editor = *host.Editor();
  PlaceCaret(editor, std::strcmp(argv[2], "middle") == 0);
  PlaceCaret(*floor, std::strcmp(argv[2], "middle") == 0);
  PaintWatch host_watch(editor);
  PaintWatch floor_watch(*floor);
  const int keys = hold ? kHeldKeys : 1;

  std::vector<double> host_times;
  std::vector<double> floor_times;
  // One sample of each first, not counted: the first key lays out and highlights what it shows.
  for (int sample = -1; sample < samples; ++sample) {
    const bool host_first = sample % 2 == 0;
    for (const bool on_host : {host_first, !host_first}) {
      const std::optional<double> seconds = on_host ? Type(display, editor, host_watch, keys)
                                                    : Type(display, *floor, floor_watch, keys);
      if (!seconds) {
        std::fputs("a key press was not painted within 10 s\n", stderr);
        return 1;
      }
      if (sample >= 0) (on_host ? host_times : floor_times).push_back(*seconds);
    }
  }
  // Both must hold every key typed.
  const qsizetype typed = static_cast<qsizetype>(samples + 1) * keys;
  if (editor.toPlainText().count(QLatin1Char('x')) !=
          floor->toPlainText().count(QLatin1Char('x')) ||
      typed <= 0) {
    std::fputs("the editor and the floor hold different texts\n", stderr);
    return 1;
  }
  const double host_ms = Median(host_times) * 1e3;
  const double floor_ms = Median(floor_times) * 1e3;
  std::printf("%.3f %.3f %.3f\n", host_ms, floor_ms, host_ms / floor_ms);
  return 0;
}
