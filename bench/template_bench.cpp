// Each template beside the floor (memcpy of the same number of bytes) and the plain std::string
// way of building the same text.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench_registry.h"
#include "generator.h"
#include "reference_text.h"
#include "stored_description.h"

namespace {

struct Template {
  const char* name;
  void (*emit)(const PropertyDescription&);
  std::string (*plain)(const StoredDescription&);
};

const Template kTemplates[] = {
    {"paste_published", EmitPropertyDeclaration, reference::PropertyDeclaration},
    {"paste_private", EmitStorageField, reference::StorageField},
    {"paste_protected", EmitAccessDeclarations, reference::AccessDeclarations},
    {"paste_methods", EmitAccessBodies, reference::AccessBodies},
};

std::string Generated(const Template& t, const StoredDescription& d) {
  EmptyTextBuffer();
  t.emit(d);
  return TextBuffer;
}

void SetBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["bytes"] = static_cast<double>(bytes);
}

void RunTemplate(benchmark::State& state, const Template& t, const StoredDescription& d) {
  for (auto _ : state) {
    EmptyTextBuffer();
    t.emit(d);
    benchmark::DoNotOptimize(TextBuffer);
    benchmark::ClobberMemory();
  }
  SetBytes(state, std::strlen(TextBuffer));
}

void RunMemcpy(benchmark::State& state, const std::string& text) {
  static char destination[kTextBufferRoom + 1];
  for (auto _ : state) {
    benchmark::DoNotOptimize(text.data());
    std::memcpy(destination, text.data(), text.size() + 1);  // with its terminating zero
    benchmark::ClobberMemory();
  }
  SetBytes(state, text.size());
}

void RunPlainString(benchmark::State& state, const Template& t, const StoredDescription& d) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = t.plain(d);
    benchmark::DoNotOptimize(text.data());
    bytes = text.size();
  }
  SetBytes(state, bytes);
}

}  // namespace

void RegisterTemplateBenchmarks() {
  static const StoredDescription typical = GaugeColor(/*read=*/true, /*write=*/true);
  static const StoredDescription longest = Longest();
  const struct {
    const char* name;
    const StoredDescription* description;
  } descriptions[] = {{"typical", &typical}, {"longest", &longest}};

  for (const Template& t : kTemplates) {
    for (const auto& [name, description] : descriptions) {
      const std::string prefix = std::string(t.name) + "/" + name + "/";
      const std::string text = Generated(t, *description);
      const StoredDescription& d = *description;
      benchmark::RegisterBenchmark((prefix + "template").c_str(),
                                   [&t, &d](benchmark::State& s) { RunTemplate(s, t, d); });
      benchmark::RegisterBenchmark((prefix + "memcpy").c_str(),
                                   [text](benchmark::State& s) { RunMemcpy(s, text); });
      benchmark::RegisterBenchmark((prefix + "std_string").c_str(),
                                   [&t, &d](benchmark::State& s) { RunPlainString(s, t, d); });
    }
  }
}
