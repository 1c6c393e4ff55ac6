// SPDX-License-Identifier: MIT
// The editor control on a 200,000-line unit: batch mode's caret search, window by window, beside
// the whole-text copy it replaced, and the idle pass that works out every line's comment state,
// which is also what a jump to the end of a freshly opened unit costs before its first paint there.
#include <benchmark/benchmark.h>

#include <QTextBlock>
#include <QTextDocument>
#include <memory>
#include <string>
#include <utility>

#include "bench/bench_registry.h"
#include "bench/large_unit.h"
#include "host/editor/edit_control.h"
#include "host/editor/pascal_highlighting_p.h"

namespace quorvel {
namespace {

constexpr int kLines = 200'000;

QString LargeUnit() {
  return LargeBenchUnit(kLines);
}

// Text near the start, as scripts mostly look for, and text only at the very end.
const char16_t* const kNearTheStart = u"  Private\n";
const char16_t* const kAtTheEnd = u"IntToStr($FF + 10);\n  End;\nEnd.";

// The caret placed after the text as batch mode does.
void CaretAfter(benchmark::State& state, const char16_t* text) {
  TEditControl editor;
  editor.Load(LargeUnit(), {});
  const QString wanted = QString::fromUtf16(text);
  for (auto _ : state) benchmark::DoNotOptimize(editor.PositionAfter(wanted));
}

// The same search on a copy of the whole text, as it was done before.
void CaretAfterOnACopy(benchmark::State& state, const char16_t* text) {
  TEditControl editor;
  editor.Load(LargeUnit(), {});
  const QString wanted = QString::fromUtf16(text);
  for (auto _ : state) benchmark::DoNotOptimize(editor.Text().indexOf(wanted));
}

void HighlightStates(benchmark::State& state) {
  QTextDocument document;
  document.setPlainText(LargeUnit());
  for (auto _ : state) {
    state.PauseTiming();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
      block.setUserState(-1);
    }
    const auto highlighting = std::make_unique<PascalHighlighting>(&document);
    state.ResumeTiming();
    highlighting->Highlight(document.lastBlock(), document.lastBlock());
  }
}

}  // namespace

void RegisterEditControlBenchmarks() {
  for (const auto& [name, text] : {std::pair{"near_start", kNearTheStart}, {"at_end", kAtTheEnd}}) {
    benchmark::RegisterBenchmark(
        (std::string("edit_control/caret_after/200k_lines/") + name).c_str(), CaretAfter, text)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        (std::string("edit_control/caret_after_on_a_copy/200k_lines/") + name).c_str(),
        CaretAfterOnACopy, text)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("edit_control/highlight_states/200k_lines", HighlightStates)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace quorvel
