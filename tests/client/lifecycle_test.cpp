// SPDX-License-Identifier: MIT
// Loading and unloading the module, and creating and disposing of clients, many times in one
// host process: after a warm-up, resident memory stays where it was.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "tests/client/loaded_module.h"
#include "tests/resident_memory.h"

namespace quorvel {
namespace {

// One load with a client that pastes, then WEP and dlclose; the library must really go, or
// the next load would run none of the module's start-up again.
void LoadPasteUnload(LoadedModule*) {
  LoadedModule module;
  ClientSlots client(module.NewClient());
  client.RunVerb(1);
  client.Dispose();
  EXPECT_TRUE(module.Unload());
}

void NewClientDispose(LoadedModule* loaded) {
  ClientSlots client(loaded->NewClient());
  client.VerbText(4);
  client.Dispose();
}

struct Churn {
  const char* name;
  void (*cycle)(LoadedModule* loaded);
  bool in_one_loaded_module;
  int warm_up;
  int count;
  long bound_kib;  // far below what leaking one small object per cycle would add
};

void PrintTo(const Churn& churn, std::ostream* out) {
  *out << churn.name;
}

class Lifecycle : public testing::TestWithParam<Churn> {};

TEST_P(Lifecycle, ResidentMemoryLevelsOff) {
  const Churn& churn = GetParam();
  std::optional<LoadedModule> loaded;
  if (churn.in_one_loaded_module) loaded.emplace();
  LoadedModule* module = loaded ? &*loaded : nullptr;

  for (int i = 0; i < churn.warm_up; ++i) churn.cycle(module);
  const long before = ResidentKib();
  for (int i = 0; i < churn.count && !HasFailure(); ++i) churn.cycle(module);
  const long growth = ResidentKib() - before;
  RecordProperty("resident_growth_kib", std::to_string(growth));
  if (kResidentMemoryCounts) {
    EXPECT_LE(growth, churn.bound_kib);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Module, Lifecycle,
    testing::Values(Churn{"LoadAndUnload200Times", LoadPasteUnload, false, 20, 200, 2048},
                    Churn{"CreateAndDispose10000Clients", NewClientDispose, true, 100, 10000, 128}),
    [](const testing::TestParamInfo<Churn>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel
