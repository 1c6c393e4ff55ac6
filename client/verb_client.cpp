// SPDX-License-Identifier: MIT
#include <cstdio>

#include "client/client.h"
#include "delivery/delivery.h"
#include "dialog/propform.h"
#include "generator/generator.h"
#include "platform/platform.h"

namespace quorvel {
namespace {

TQuorvel* DialogInstance = nullptr;
// The current verb's text: emptied by RunVerb, written by one template, handed to the delivery.
GeneratedText TextBuffer;

// Verb 0 shows the dialog; the generator's paste verbs follow it.
constexpr char kShowDialogCaption[] = "Set Properties...";
constexpr std::size_t kVerbTotal = 1 + kPasteVerbs.size();

// What the dialog holds when a paste verb runs; before the dialog exists, the initial
// description.
const PropertyDescription& CurrentDescription() {
  static const PropertyDescription kInitial{};
  if (DialogInstance == nullptr) return kInitial;
  return DialogInstance->Description();
}

void ShowPropertyDialog() {
  if (DialogInstance != nullptr) DialogInstance->ShowModal();
}

// Indexes are tested as unsigned 16-bit values, so a negative index is out of range.
std::uint16_t VerbIndex(std::int16_t index) {
  return static_cast<std::uint16_t>(index);
}

class TIClient final : public TIVCSClient {
 public:
  void Dispose() override { delete this; }
  ShortText IdentityText() override { return ShortText("Dovrik.Extensions"); }
  ShortText MenuText() override { return ShortText("E&xtensions"); }
  std::int16_t VerbTotal() override { return static_cast<std::int16_t>(kVerbTotal); }
  std::int16_t VerbFlags(std::int16_t) override { return kVerbEnabled; }
  void HostNotice() override {}

  ShortText VerbText(std::int16_t Index) override {
    const std::uint16_t index = VerbIndex(Index);
    if (index == 0) return ShortText(kShowDialogCaption);
    if (index < kVerbTotal) return ShortText(kPasteVerbs[index - 1].caption);
    return ShortText("Unknown");
  }

  void RunVerb(std::int16_t Index) override {
    TextBuffer.Empty();
    const std::uint16_t index = VerbIndex(Index);
    if (index == 0) {
      ShowPropertyDialog();
    } else if (index < kVerbTotal) {
      kPasteVerbs[index - 1].text_template(CurrentDescription(), TextBuffer);
    }
    if (TextBuffer.IsEmpty()) return;
    const DeliveryResult delivery = DeliverText(TextBuffer.Text());
    // The host hears nothing back through the slots; the user learns it here.
    if (delivery != DeliveryResult::Pasted) {
      std::fprintf(stderr, "quorvel: %s: nothing was pasted: %s.\n", kPasteVerbs[index - 1].caption,
                   NothingPastedReason(delivery));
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
}  // namespace quorvel

TIVCSClient* INITVCS0011(TInterface*) {
  return new quorvel::TIClient();
}

int WEP(int) {
  quorvel::StopModule();
  return 1;
}
