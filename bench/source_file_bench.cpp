// SPDX-License-Identifier: MIT
// The source-file codec on large CR LF units: decoding and encoding back beside the bare UTF-8
// conversion it wraps (QString::fromUtf8 and toUtf8), at three sizes, so that a cost growing
// faster than the size shows as a growing ratio.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>
#include <string>

#include "bench/bench_registry.h"
#include "host/files/source_file.h"

namespace quorvel {
namespace {

QByteArray CrLfUnit(qsizetype size) {
  const QByteArray line = "   Procedure SetProgress(AProgress : Longint); { sets FProgress }\r\n";
  QByteArray unit;
  unit.reserve(size + line.size());
  while (unit.size() < size) unit += line;
  return unit;
}

void DecodeAndEncode(benchmark::State& state, qsizetype size) {
  const QByteArray unit = CrLfUnit(size);
  for (auto _ : state) {
    SourceText source;
    QString reason;
    DecodeSource(unit, source, reason);
    const QByteArray back = EncodeSource(std::move(source));
    benchmark::DoNotOptimize(back.data());
  }
  state.SetBytesProcessed(state.iterations() * unit.size());
}

void Utf8RoundTrip(benchmark::State& state, qsizetype size) {
  const QByteArray unit = CrLfUnit(size);
  for (auto _ : state) {
    const QByteArray back = QString::fromUtf8(unit).toUtf8();
    benchmark::DoNotOptimize(back.data());
  }
  state.SetBytesProcessed(state.iterations() * unit.size());
}

}  // namespace

void RegisterSourceFileBenchmarks() {
  for (const qsizetype megabytes : {4, 10, 40}) {
    const std::string size = std::to_string(megabytes) + "MB";
    const qsizetype bytes = megabytes * 1'000'000;
    benchmark::RegisterBenchmark(("source_file/decode_encode/" + size).c_str(), DecodeAndEncode,
                                 bytes)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("source_file/utf8_round_trip/" + size).c_str(), Utf8RoundTrip,
                                 bytes)
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace quorvel
