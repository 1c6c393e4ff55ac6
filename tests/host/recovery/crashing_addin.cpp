// SPDX-License-Identifier: MIT
// An add-in with the two entries whose one verb ends the host's process as a fault would.
#include <csignal>

#include "sdk/addin_interface.h"

namespace {

class CrashingClient final : public TIVCSClient {
 public:
  void Dispose() override { delete this; }
  ShortText IdentityText() override { return ShortText("Crashing test add-in"); }
  void RunVerb(std::int16_t) override { std::raise(SIGSEGV); }
  ShortText MenuText() override { return ShortText("&Crash"); }
  ShortText VerbText(std::int16_t) override { return ShortText("&Crash Now"); }
  std::int16_t VerbTotal() override { return 1; }
  std::int16_t VerbFlags(std::int16_t) override { return kVerbEnabled; }
  void HostNotice() override {}
};

}  // namespace

extern "C" __attribute__((visibility("default"))) TIVCSClient* INITVCS0011(TInterface*) {
  return new CrashingClient;  // owned by the host until Dispose
}

extern "C" __attribute__((visibility("default"))) int WEP(int) {
  return 1;
}
