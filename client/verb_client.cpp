#include <array>
#include <cstdio>

#include "client.h"
#include "delivery.h"
#include "generator.h"
#include "platform.h"
#include "propform.h"

namespace {

TQuorvel* DialogInstance = nullptr;

const PropertyDescription& CurrentDescription() {
  if (DialogInstance == nullptr) return InitialDescription();
  return *DialogInstance;
}

void ShowPropertyDialog() {
  if (DialogInstance != nullptr) DialogInstance->ShowModal();
}

void PastePublished() {
  EmitPropertyDeclaration(CurrentDescription());
}
void PastePrivate() {
  EmitStorageField(CurrentDescription());
}
void PasteProtected() {
  EmitAccessDeclarations(CurrentDescription());
}
void PasteMethods() {
  EmitAccessBodies(CurrentDescription());
}

struct Verb {
  const char* caption;
  void (*action)();
};

constexpr std::array<Verb, 5> kVerbs = {{
    {"Set Properties...", ShowPropertyDialog},
    {"Paste Published", PastePublished},
    {"Paste Private", PastePrivate},
    {"Paste Protected", PasteProtected},
    {"Paste Method(s)", PasteMethods},
}};

// Indexes are tested as unsigned 16-bit values, so a negative index is out of range.
const Verb* VerbAt(std::int16_t index) {
  const auto unsigned_index = static_cast<std::uint16_t>(index);
  return unsigned_index < kVerbs.size() ? &kVerbs[unsigned_index] : nullptr;
}

class TIClient final : public TIVCSClient {
 public:
  void Dispose() override { delete this; }
  ShortText IdentityText() override { return ShortText("Dovrik.Extensions"); }
  ShortText MenuText() override { return ShortText("E&xtensions"); }
  std::int16_t VerbTotal() override { return static_cast<std::int16_t>(kVerbs.size()); }
  std::int16_t VerbFlags(std::int16_t) override { return kVerbEnabled; }
  void HostNotice() override {}

  ShortText VerbText(std::int16_t Index) override {
    const Verb* verb = VerbAt(Index);
    return ShortText(verb != nullptr ? verb->caption : "Unknown");
  }

  void RunVerb(std::int16_t Index) override {
    EmptyTextBuffer();
    const Verb* verb = VerbAt(Index);
    if (verb != nullptr) verb->action();
    if (TextBufferEmpty()) return;
    const DeliveryResult delivery = DeliverText();
    // The host hears nothing back through the slots; the user learns it here.
    if (delivery != DeliveryResult::Pasted) {
      std::fprintf(stderr, "quorvel: %s: nothing was pasted: %s.\n",
                   verb != nullptr ? verb->caption : "Unknown", NothingPastedReason(delivery));
    }
  }
};

void StartModule() {
  StartClassLibrary();
  DialogInstance = CreatePropertyDialog(*Application());
}

void StopModule() {
  DialogInstance = nullptr;  // destroyed with its owner, the application object
  StopClassLibrary();
}

// Runs the start-up chain when the library is loaded, and the exit chain at unload if the host
// never called WEP.
struct ModuleLifetime {
  ModuleLifetime() { StartModule(); }
  ~ModuleLifetime() { StopModule(); }
  ModuleLifetime(const ModuleLifetime&) = delete;
  ModuleLifetime& operator=(const ModuleLifetime&) = delete;
};
const ModuleLifetime Lifetime;

}  // namespace

TIVCSClient* INITVCS0011(TInterface*) {
  return new TIClient();
}

int WEP(int) {
  StopModule();
  return 1;
}
