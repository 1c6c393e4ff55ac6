// SPDX-License-Identifier: MIT
// The module as a host process meets it: loaded by the host's loader into a process with a Qt
// application and an editor window, its paste verbs run through the real clipboard into a
// TEditControl, beside the clipboard and paste work alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMimeData>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>

#include "bench/bench_registry.h"
#include "host/addin/addin_library.h"
#include "host/editor/edit_window.h"
#include "platform/platform.h"
#include "sdk/addin_interface.h"
#include "tests/property_dialog.h"
#include "tests/resident_memory.h"

namespace quorvel {
namespace {

class LoadedModule {
 public:
  // Through the host's loader and INITVCS0011 to a client; the module's dialog exists once the
  // library is loaded.
  bool Load() {
    library_.emplace(QStringLiteral(QUORVEL_MODULE_PATH));
    client_ = library_->NewClient(nullptr);
    return client_ != nullptr;
  }

  // Dispose, WEP and dlclose; false when the library stayed loaded, so that a next Load would
  // measure nothing.
  bool Unload() {
    if (client_ != nullptr) client_->Dispose();
    client_ = nullptr;
    const bool gone = !library_ || library_->Unload();
    library_.reset();
    return gone;
  }

  TIVCSClient* Client() const { return client_; }

 private:
  std::optional<AddinLibrary> library_;
  TIVCSClient* client_ = nullptr;
};

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void LoadToReadyClient(benchmark::State& state) {
  for (auto _ : state) {
    LoadedModule module;
    const Clock::time_point start = Clock::now();
    const bool loaded = module.Load();
    state.SetIterationTime(SecondsSince(start));
    if (!loaded) return state.SkipWithError("the module did not load");
    if (!module.Unload()) return state.SkipWithError("the module stayed loaded after dlclose");
  }
}

void ExitAndUnload(benchmark::State& state) {
  for (auto _ : state) {
    LoadedModule module;
    if (!module.Load()) return state.SkipWithError("the module did not load");
    const Clock::time_point start = Clock::now();
    const bool unloaded = module.Unload();
    state.SetIterationTime(SecondsSince(start));
    if (!unloaded) return state.SkipWithError("the module stayed loaded after dlclose");
  }
}

// The first load into a host process that already shows its editor (the module's code paged
// in, the first dialog of its kind), and a later one: time to a ready client and the resident
// memory the module and one client add.
void FirstLoad(benchmark::State& state) {
  TEditWindow window;
  window.show();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    for (const std::string load : {"first_load", "reload"}) {
      LoadedModule module;
      const long before = ResidentKib();
      const Clock::time_point start = Clock::now();
      if (!module.Load()) return state.SkipWithError("the module did not load");
      state.counters[load + "_ms"] = SecondsSince(start) * 1e3;
      state.counters[load + "_kib"] = static_cast<double>(ResidentKib() - before);
      module.Unload();
    }
  }
}

// A host editor window with the module loaded and the README's example request typed into the
// module's dialog (TGauge, Color, TColor, both boxes).
class PasteBench {
 public:
  PasteBench() {
    window_.show();
    if (!module_.Load()) return;
    QWidget* dialog = FindPropertyDialog();
    ready_ = dialog != nullptr && Describe(*dialog, GaugeColor(/*read=*/true, /*write=*/true));
  }
  ~PasteBench() { module_.Unload(); }
  PasteBench(const PasteBench&) = delete;
  PasteBench& operator=(const PasteBench&) = delete;

  bool Ready() const { return ready_; }
  TIVCSClient& Client() const { return *module_.Client(); }
  TEditControl* Editor() const { return window_.Editor(); }

  // Between two pastes, untimed: an empty editor (and undo history), and no pending events.
  void Reset() {
    Editor()->clear();
    QCoreApplication::processEvents();
  }

 private:
  TEditWindow window_;
  LoadedModule module_;
  bool ready_ = false;
};

// One paste verb through the module, timed beside the work it cannot avoid: the same text set
// on the clipboard with Qt, read back, and pasted into the same editor directly. The two
// alternate, so that drift in the machine's load falls on both alike. The reported time is
// the verb's.
void PasteVerbBesideBare(benchmark::State& state, std::int16_t verb, const char* text) {
  PasteBench bench;
  if (!bench.Ready()) return state.SkipWithError("the module or its dialog is missing");
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QString unicode_text = QString::fromLatin1(text);
  const auto run_verb = [&] { bench.Client().RunVerb(verb); };
  const auto run_bare = [&] {
    clipboard->setText(unicode_text);
    const QMimeData* read_back = clipboard->mimeData();
    if (read_back != nullptr && read_back->text() == unicode_text) {
      SendMessage(bench.Editor(), WM_PASTE, 0, 0);
    }
  };
  double verb_seconds = 0;
  double bare_seconds = 0;
  bool verb_first = true;
  for (auto _ : state) {
    for (const bool run_the_verb : {verb_first, !verb_first}) {
      const Clock::time_point start = Clock::now();
      run_the_verb ? run_verb() : run_bare();
      const double seconds = SecondsSince(start);
      (run_the_verb ? verb_seconds : bare_seconds) += seconds;
      if (run_the_verb) state.SetIterationTime(seconds);
      bench.Reset();
    }
    verb_first = !verb_first;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["bare_us"] = bare_seconds / iterations * 1e6;
  state.counters["verb_per_bare"] = verb_seconds / bare_seconds;

  // Both ways must paste the same text.
  const QString expected = QString::fromLatin1(text).replace("\r\n", "\n");
  run_verb();
  const QString by_verb = bench.Editor()->toPlainText();
  bench.Reset();
  run_bare();
  if (by_verb != expected || bench.Editor()->toPlainText() != expected) {
    state.SkipWithError("the verb and the bare work pasted different texts");
  }
}

// Showing the dialog (verb 0) again and again, closed at once: the resident memory it leaves.
void ShowDialogRepeatedly(benchmark::State& state) {
  PasteBench bench;
  if (!bench.Ready()) return state.SkipWithError("the module or its dialog is missing");
  QWidget* dialog = FindPropertyDialog();
  const auto show = [&](int times) {
    for (int i = 0; i < times; ++i) {
      QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog*>(dialog)->done(0); });
      bench.Client().RunVerb(0);
    }
  };
  show(1'000);
  const long before = ResidentKib();
  for (auto _ : state) show(static_cast<int>(state.range(0)));
  state.counters["resident_growth_kib"] = static_cast<double>(ResidentKib() - before);
}

constexpr char kPastePrivateText[] = "   FColor : TColor;\r\n";
constexpr char kPasteMethodsText[] =
    "\r\nFunction TGauge.GetColor : TColor;\r\nBegin\r\n   GetColor := FColor;\r\nEnd;\r\n"
    "\r\nProcedure TGauge.SetColor(AColor : TColor);\r\nBegin\r\n   If AColor <> FColor Then\r\n"
    "      Begin\r\n         FColor := AColor;\r\n      End;\r\nEnd;\r\n";

}  // namespace

void RegisterModuleBenchmarks() {
  benchmark::RegisterBenchmark("module/first_load", FirstLoad)->Iterations(1)->Repetitions(1);
  for (auto* load : {benchmark::RegisterBenchmark("module/load_to_ready_client", LoadToReadyClient),
                     benchmark::RegisterBenchmark("module/exit_and_unload", ExitAndUnload)}) {
    load->UseManualTime()->Unit(benchmark::kMillisecond);
  }
  const struct {
    const char* name;
    std::int16_t verb;
    const char* text;
  } pastes[] = {{"paste_private/verb_beside_bare", 2, kPastePrivateText},
                {"paste_methods/verb_beside_bare", 4, kPasteMethodsText}};
  for (const auto& paste : pastes) {
    benchmark::RegisterBenchmark(paste.name, PasteVerbBesideBare, paste.verb, paste.text)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("dialog/show_100000_times", ShowDialogRepeatedly)
      ->Arg(100'000)
      ->Iterations(1)
      ->Repetitions(1)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace quorvel
