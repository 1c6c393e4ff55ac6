// SPDX-License-Identifier: MIT
// From running Set Properties... (verb 0) to the property dialog's first paint, beside a bare
// QDialog with the same 17 controls (8 labels, 6 edits, 2 check boxes, a button) made in the
// same process and shown the same way, modally; the first showing of each and later ones.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_registry.h"
#include "bench/dialog_paint.h"
#include "host/addin/addin_library.h"
#include "host/editor/edit_window.h"
#include "sdk/addin_interface.h"
#include "tests/property_dialog.h"

namespace quorvel {
namespace {

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The module's dialog first, as a host meets it, then the bare one; then the two alternate.
void DialogBesideBare(benchmark::State& state) {
  // As the host starts: the module loaded, then the editor window shown and painted.
  AddinLibrary library(QStringLiteral(QUORVEL_MODULE_PATH));
  TIVCSClient* client = library.NewClient(nullptr);
  auto* dialog = static_cast<QDialog*>(FindPropertyDialog());
  if (client == nullptr || dialog == nullptr) {
    return state.SkipWithError("the module or its dialog is missing");
  }
  EditorPainted painted;
  TEditWindow window;
  window.show();
  painted.Wait();
  CloseAfterPaint module_paint(*dialog);
  std::optional<BareDialog> bare;
  std::optional<CloseAfterPaint> bare_paint;
  std::vector<double> module_times;
  std::vector<double> bare_times;
  const int showings = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int showing = 0; showing < showings; ++showing) {
      module_times.push_back(module_paint.Time([client] { client->RunVerb(0); }));
      if (!bare) {  // made on its first showing, as the add-in's is made when it is loaded
        bare.emplace(dialog->size());
        bare_paint.emplace(*bare);
      }
      bare_times.push_back(bare_paint->Time([&bare] { bare->exec(); }));
    }
  }
  if (std::min(*std::min_element(module_times.begin(), module_times.end()),
               *std::min_element(bare_times.begin(), bare_times.end())) < 0) {
    return state.SkipWithError("a showing ended without a paint");
  }
  state.counters["first_ms"] = module_times[0] * 1e3;
  state.counters["bare_first_ms"] = bare_times[0] * 1e3;
  state.counters["first_per_bare"] = module_times[0] / bare_times[0];
  state.counters["tenth_ms"] = module_times[9] * 1e3;
  state.counters["bare_tenth_ms"] = bare_times[9] * 1e3;
  state.counters["tenth_per_bare"] = module_times[9] / bare_times[9];
  // Every later showing, for a steadier figure than the tenth alone.
  const std::vector<double> later_module(module_times.begin() + 1, module_times.end());
  const std::vector<double> later_bare(bare_times.begin() + 1, bare_times.end());
  state.counters["later_median_per_bare"] = Median(later_module) / Median(later_bare);
  client->Dispose();
}

}  // namespace

void RegisterDialogBenchmarks() {
  benchmark::RegisterBenchmark("dialog/to_first_paint_beside_bare", DialogBesideBare)
      ->Arg(50)
      ->Iterations(1)
      ->Repetitions(1)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace quorvel
