// SPDX-License-Identifier: MIT
// Replace All of the find bar on large units beside its floor, the same matches only found (no
// edit), at three sizes, so that a cost growing faster than the number of matches shows as a
// growing ratio.
#include <benchmark/benchmark.h>

#include <QTextCursor>
#include <QTextDocument>
#include <string>

#include "bench/bench_registry.h"
#include "host/editor/find_bar.h"

namespace quorvel {
namespace {

// Two matches of "Progress" as a whole word on each line.
QString Unit(int lines) {
  const QString line = QStringLiteral("   FProgress : Longint; { Progress of the Progress bar }\n");
  QString unit;
  unit.reserve(line.size() * lines);
  for (int i = 0; i < lines; ++i) unit += line;
  return unit;
}

QRegularExpression Pattern() {
  QString error;
  return *FindPattern({QStringLiteral("Progress"), true, true, false}, error);
}

void ReplaceAll(benchmark::State& state, int lines) {
  const QString unit = Unit(lines);
  const QRegularExpression pattern = Pattern();
  QTextDocument document;
  for (auto _ : state) {
    state.PauseTiming();
    document.setPlainText(unit);
    state.ResumeTiming();
    benchmark::DoNotOptimize(
        ReplaceAllMatches(document, pattern, QStringLiteral("Position"), false));
  }
}

void FindAll(benchmark::State& state, int lines) {
  const QString unit = Unit(lines);
  const QRegularExpression pattern = Pattern();
  QTextDocument document;
  document.setPlainText(unit);
  for (auto _ : state) {
    int count = 0;
    for (QTextCursor at(&document); !(at = FindMatch(document, pattern, at, false)).isNull();) {
      ++count;
    }
    benchmark::DoNotOptimize(count);
  }
}

}  // namespace

void RegisterFindBenchmarks() {
  for (const int thousands : {10, 50, 200}) {
    const std::string size = std::to_string(thousands) + "k_lines";
    benchmark::RegisterBenchmark(("find/replace_all/" + size).c_str(), ReplaceAll, thousands * 1000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("find/find_all/" + size).c_str(), FindAll, thousands * 1000)
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace quorvel
