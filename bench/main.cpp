// SPDX-License-Identifier: MIT
// The benchmarks run in two rounds in one process: the templates before any Qt application
// exists, then, inside a Qt application on the offscreen platform as a host would hold the
// module, the templates again, the module, the source-file codec and the editor control. Each round
// prints its own table (and, with --benchmark_out, the file keeps the second round only).
#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench/bench_registry.h"

namespace quorvel {
namespace {

QtMessageHandler StandardHandler = nullptr;

// The offscreen platform warns at every window shown; everything else goes through.
void DropOffscreenNoise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QLatin1String("does not support propagateSizeHints"))) return;
  if (StandardHandler != nullptr) StandardHandler(type, context, message);
}

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
  quorvel::StandardHandler = qInstallMessageHandler(quorvel::DropOffscreenNoise);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  // One reporter for both rounds: the library's default one does not outlive a round.
  benchmark::BenchmarkReporter* reporter = benchmark::CreateDefaultDisplayReporter();
  quorvel::RegisterTemplateBenchmarks(/*withApplication=*/false);
  benchmark::RunSpecifiedBenchmarks(reporter);
  benchmark::ClearRegisteredBenchmarks();

  QApplication application(argc, argv);
  quorvel::RegisterTemplateBenchmarks(/*withApplication=*/true);
  quorvel::RegisterDialogBenchmarks();
  quorvel::RegisterModuleBenchmarks();
  quorvel::RegisterSourceFileBenchmarks();
  quorvel::RegisterEditControlBenchmarks();
  quorvel::RegisterFindBenchmarks();
  quorvel::RegisterRecoveryBenchmarks();
  { void RegisterRawBench(); }
  benchmark::RunSpecifiedBenchmarks(reporter);
  benchmark::Shutdown();
  return 0;
}
