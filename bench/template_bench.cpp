// SPDX-License-Identifier: MIT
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
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include "bench/bench_registry.h"
#include "generator/generator.h"
#include "tests/fuzz/reference_text.h"
#include "tests/stored_description.h"

namespace quorvel {
namespace {

// The std::string model of each paste verb, in the order of kPasteVerbs.
using PlainText = std::string (*)(const StoredDescription&);
constexpr PlainText kPlainTexts[] = {reference::PropertyDeclaration, reference::StorageField,
                                     reference::AccessDeclarations, reference::AccessBodies};
static_assert(std::size(kPlainTexts) == kPasteVerbs.size());

// Each iteration times one batch of each; the reported time is the template's, per call.
constexpr int kBatch = 1000;
constexpr int kIterations = 200;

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

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// On some CPUs a load waits for an earlier store to an address with the same last 12 bits (4K
// aliasing), so both the template's time and memcpy's depend on where their buffers lie against
// each other: up to 1.7 times, by where a process's stack and data happen to be. So the batches
// go round 16 places, each on its own page and 272 bytes further into it, for the description
// the template reads and for the buffer memcpy writes, and the figures are medians over them.
constexpr std::size_t kPlaces = 16;
constexpr std::size_t kPage = 4096;
constexpr std::size_t kPlaceStep = kPage + 272;

template <std::size_t Size>
char* Place(std::size_t index) {
  static_assert(Size < kPlaceStep);
  alignas(kPage) static char room[kPlaces * kPlaceStep];
  return room + index * kPlaceStep;
}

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
  // Static, like the module's buffer, so that its alignment, and the floor's, stays put.
  static GeneratedText text;
  std::vector<const PropertyDescription*> descriptions;
  std::vector<char*> destinations;
  for (std::size_t i = 0; i < kPlaces; ++i) {
    descriptions.push_back(new (Place<sizeof(PropertyDescription)>(i))
                               PropertyDescription(s.typed.Value()));
    destinations.push_back(Place<GeneratedText::kRoom + 1>(i));
  }
  text.Empty();
  s.verb->text_template(*descriptions.front(), text);
  const std::string expected = s.plain(s.typed);
  if (expected != text.Text()) return state.SkipWithError("the template and the model differ");

  if (s.with_application) HashAsQtDoes();
  if (const std::optional<bool> dirty = UpperVectorStateDirty()) {
    state.counters["upper_dirty"] = *dirty ? 1 : 0;
  }
  std::vector<double> template_ns, memcpy_ns, string_ns, per_memcpy, per_string;
  std::vector<std::vector<double>> ns_at_place(kPlaces);
  std::size_t place = 0;
  for (auto _ : state) {
    const PropertyDescription& d = *descriptions[place];
    char* const destination = destinations[place];
    const double seconds = BatchSeconds(s, [&] {
      text.Empty();
      s.verb->text_template(d, text);
      benchmark::ClobberMemory();
    });
    ns_at_place[place].push_back(seconds / kBatch * 1e9);
    place = (place + 1) % kPlaces;
    state.SetIterationTime(seconds / kBatch);
    const double memcpy_seconds = BatchSeconds(s, [&] {
      benchmark::DoNotOptimize(text.Text());
      std::memcpy(destination, text.Text(), expected.size() + 1);  // with its zero
      benchmark::ClobberMemory();
    });
    const double string_seconds = BatchSeconds(s, [&] {
      const std::string built = s.plain(s.typed);
      benchmark::DoNotOptimize(built.data());
    });
    template_ns.push_back(seconds / kBatch * 1e9);
    memcpy_ns.push_back(memcpy_seconds / kBatch * 1e9);
    string_ns.push_back(string_seconds / kBatch * 1e9);
    per_memcpy.push_back(seconds / memcpy_seconds);
    per_string.push_back(seconds / string_seconds);
  }
  // Medians: a batch the scheduler interrupted would pull a mean far off.
  state.counters["bytes"] = static_cast<double>(expected.size());
  state.counters["template_ns"] = Median(template_ns);
  state.counters["memcpy_ns"] = Median(memcpy_ns);
  state.counters["per_memcpy"] = Median(per_memcpy);
  state.counters["std_string_ns"] = Median(string_ns);
  state.counters["per_std_string"] = Median(per_string);
  double worst = 0;
  for (const std::vector<double>& at_place : ns_at_place) worst = std::max(worst, Median(at_place));
  state.counters["worst_place_ns"] = worst;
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
      benchmark::RegisterBenchmark(
          name.c_str(), [subject](benchmark::State& state) { TemplateBesideFloor(state, subject); })
          ->UseManualTime()
          ->Iterations(kIterations);
    }
  }
}

}  // namespace quorvel
