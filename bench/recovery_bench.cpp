// SPDX-License-Identifier: MIT
// Typing into a 200,000-line unit with its recovery file kept, beside typing with none, in a
// shown editor (what a user feels) and a hidden one (the edits alone, where the recording's
// share shows most), and how long one write holds the window: a flush of the edits typed since
// the last, and the first write of a document, which holds its whole text.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextBlock>
#include <algorithm>
#include <memory>
#include <string>

#include "bench/bench_registry.h"
#include "bench/large_unit.h"
#include "host/editor/edit_control.h"
#include "host/recovery/recovery.h"

namespace quorvel {
namespace {

constexpr int kLines = 200'000;
// About what half a second of brisk typing brings: the edits of one flush.
const QString kWord = QStringLiteral("abcd ");

QString LargeUnit() {
  return LargeBenchUnit(kLines);
}

// The recovery folder for the whole run, in a scratch folder.
bool SessionStarted() {
  static QTemporaryDir state;
  static const bool started = [] {
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    QString reason;
    return StartRecoverySession(reason);
  }();
  return started;
}

// An editor on the unit, the caret in its middle, with or without its recording; shown, or
// hidden so that the edits' own cost is not buried under painting.
struct TypedUnit {
  TypedUnit(bool recorded, bool shown) : shown(shown) {
    editor.Load(LargeUnit(), {});
    editor.resize(800, 600);
    if (shown) editor.show();
    QTextCursor cursor(editor.document()->findBlockByNumber(kLines / 2));
    editor.setTextCursor(cursor);
    if (!recorded) return;
    recording = std::make_unique<DocumentRecording>(
        editor.document(), [] { return RecoveredDocument{}; },
        [this] { return editor.TextOfReader(); }, nullptr);
  }
  void Type(const QString& text) {
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(&editor, &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(&editor, &release);
    }
    if (shown) QApplication::processEvents();  // the repaint typing asks for
  }

  bool shown;
  TEditControl editor;
  std::unique_ptr<DocumentRecording> recording;
};

// One word typed, then written as the flush timer would; the writes themselves run on their
// own thread, waited for outside the timing.
void Typing(benchmark::State& state, bool recorded, bool shown) {
  if (!SessionStarted()) {
    state.SkipWithError("no recovery folder");
    return;
  }
  TypedUnit unit(recorded, shown);
  unit.Type(kWord);  // the first write, of the whole text, is measured below
  if (unit.recording) unit.recording->Flush();
  FlushRecoveryFiles();
  qint64 longest_ns = 0;
  for (auto _ : state) {
    unit.Type(kWord);
    if (unit.recording) {
      QElapsedTimer write;
      write.start();
      unit.recording->Flush();
      longest_ns = std::max(longest_ns, write.nsecsElapsed());
    }
    state.PauseTiming();
    FlushRecoveryFiles();
    state.ResumeTiming();
  }
  state.counters["longest_write_ms"] = static_cast<double>(longest_ns) / 1e6;
}

// The first write after the document is changed: its whole text, as the window passes it on.
void WholeTextWrite(benchmark::State& state) {
  if (!SessionStarted()) {
    state.SkipWithError("no recovery folder");
    return;
  }
  TypedUnit unit(true, true);
  unit.Type(kWord);
  for (auto _ : state) {
    unit.recording->StartAnew();
    unit.recording->Flush();
    state.PauseTiming();
    FlushRecoveryFiles();
    state.ResumeTiming();
  }
}

}  // namespace

void RegisterRecoveryBenchmarks() {
  for (const bool shown : {true, false}) {
    for (const bool recorded : {false, true}) {
      const std::string name = std::string("recovery/typing/200k_lines/") +
                               (shown ? "shown/" : "hidden/") + (recorded ? "on" : "off");
      benchmark::RegisterBenchmark(name.c_str(), Typing, recorded, shown)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  benchmark::RegisterBenchmark("recovery/whole_text_write/200k_lines", WholeTextWrite)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace quorvel
