// Each paste verb's template beside its floor, memcpy of the same bytes, and beside the plain
// std::string way of building the same text. The three alternate in batches inside one
// benchmark, so the ratios come from one run on a shared machine.
//
// They run twice: in a process that has no Qt application yet, and in one that has. There,
// before each batch, Qt's string hash runs once, as Qt runs it all the time between two verbs
// in a host; on CPUs with VAES it returns with the upper halves of the vector registers dirty.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <cctype>
#include <chrono>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include "bench_registry.h"
#include "generator.h"
#include "reference_text.h"
#include "stored_description.h"

namespace {

// The std::string model of each paste verb, in the order of kPasteVerbs.
using PlainText = std::string (*)(const StoredDescription&);
constexpr PlainText kPlainTexts[] = {reference::PropertyDeclaration, reference::StorageField,
                                     reference::AccessDeclarations, reference::AccessBodies};
static_assert(std::size(kPlainTexts) == kPasteVerbs.size());

constexpr int kBatch = 1000;

using Clock = std::chrono::steady_clock;

// Whether the upper halves of the vector registers are in use (dirty), where the CPU can tell.
std::optional<bool> UpperVectorStateDirty() {
#if defined(__x86_64__)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // XGETBV with ECX = 1 reads which state components are in use; bit 2 is the AVX state.
  if (__get_cpuid_count(0xD, 1, &eax, &ebx, &ecx, &edx) == 0 || (eax & (1u << 2)) == 0) {
    return std::nullopt;
  }
  unsigned low = 0, high = 0;
  asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
  return (low & (1u << 2)) != 0;
#else
  return std::nullopt;
#endif
}

void HashAsQtDoes() {
  static const QByteArray key("TGauge.PropertyName");
  benchmark::DoNotOptimize(qHash(key, 1));
}

struct Subject {
  const PasteVerb* verb;
  PlainText plain;
  StoredDescription typed;
  bool with_application;
};

template <typename Run>
double BatchSeconds(const Subject& s, Run run) {
  if (s.with_application) HashAsQtDoes();
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < kBatch; ++i) run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void TemplateBesideFloor(benchmark::State& state, const Subject& s) {
  if (s.with_application != (QCoreApplication::instance() != nullptr)) {
    return state.SkipWithError("the Qt application is not as the benchmark's name says");
  }
  const PropertyDescription d = s.typed.Value();
  GeneratedText text;
  s.verb->write(d, text);
  const std::string expected = s.plain(s.typed);
  if (expected != text.Text()) return state.SkipWithError("the template and the model differ");
  static char destination[GeneratedText::kRoom + 1];

  if (s.with_application) HashAsQtDoes();
  if (const std::optional<bool> dirty = UpperVectorStateDirty()) {
    state.counters["upper_dirty"] = *dirty ? 1 : 0;
  }
  double template_seconds = 0, memcpy_seconds = 0, string_seconds = 0;
  for (auto _ : state) {
    const double seconds = BatchSeconds(s, [&] {
      text.Empty();
      s.verb->write(d, text);
      benchmark::ClobberMemory();
    });
    state.SetIterationTime(seconds / kBatch);
    template_seconds += seconds;
    memcpy_seconds += BatchSeconds(s, [&] {
      benchmark::DoNotOptimize(expected.data());
      std::memcpy(destination, expected.data(), expected.size() + 1);  // with its zero
      benchmark::ClobberMemory();
    });
    string_seconds += BatchSeconds(s, [&] {
      const std::string built = s.plain(s.typed);
      benchmark::DoNotOptimize(built.data());
    });
  }
  const double calls = static_cast<double>(state.iterations()) * kBatch;
  state.counters["bytes"] = static_cast<double>(expected.size());
  state.counters["memcpy_ns"] = memcpy_seconds / calls * 1e9;
  state.counters["per_memcpy"] = template_seconds / memcpy_seconds;
  state.counters["std_string_ns"] = string_seconds / calls * 1e9;
  state.counters["per_std_string"] = template_seconds / string_seconds;
}

// "Paste Method(s)" -> "paste_methods"
std::string BenchName(const char* caption) {
  std::string name;
  for (const char* c = caption; *c != '\0'; ++c) {
    if (*c == ' ') name += '_';
    if (std::isalpha(static_cast<unsigned char>(*c))) {
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
  }
  return name;
}

}  // namespace

void RegisterTemplateBenchmarks(bool withApplication) {
  const struct {
    const char* name;
    StoredDescription typed;
  } descriptions[] = {{"typical", GaugeColor(/*read=*/true, /*write=*/true)},
                      {"longest", Longest()}};
  for (std::size_t i = 0; i < kPasteVerbs.size(); ++i) {
    for (const auto& description : descriptions) {
      const Subject subject{&kPasteVerbs[i], kPlainTexts[i], description.typed, withApplication};
      const std::string name = BenchName(kPasteVerbs[i].caption) + "/" + description.name +
                               (withApplication ? "/with_application" : "/plain");
      benchmark::RegisterBenchmark(name.c_str(), [subject](benchmark::State& state) {
        TemplateBesideFloor(state, subject);
      })->UseManualTime();
    }
  }
}
