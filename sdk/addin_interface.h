// SPDX-License-Identifier: MIT
// The contract between a host IDE and an add-in module: the short-string type, the two
// interface classes whose virtual tables the host calls by slot position, and the module's
// two exported entries.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// A text of at most 255 8-bit characters with a leading length byte. Joining keeps the first
// 255 characters of the result; assigning a longer text keeps its first 255.
struct ShortText {
  static constexpr std::size_t kCapacity = 255;

  std::uint8_t Length = 0;
  char Chars[kCapacity];  // only the first Length characters are meaningful

  constexpr ShortText() = default;
  ShortText(std::string_view text) { *this += text; }  // NOLINT: implicit, like a literal

  ShortText& operator+=(std::string_view text) {
    const std::size_t taken = std::min(kCapacity - Length, text.size());
    // memmove, not memcpy: GCC expands a memcpy it can bound into `rep movsq`, whose start-up
    // cost outweighs the short copies joins make.
    if (taken != 0) std::memmove(Chars + Length, text.data(), taken);
    Length = static_cast<std::uint8_t>(Length + taken);
    return *this;
  }

  std::string_view View() const { return {Chars, Length}; }
  std::string ToString() const { return std::string(View()); }
  bool Filled() const { return Length != 0; }
};

inline bool operator==(const ShortText& left, std::string_view right) {
  return left.View() == right;
}

// The host's base class. Slot 0 is Dispose, slot 1 BaseQuery; there is deliberately no virtual
// destructor, which would take table slots the host does not expect.
class TInterface {
 public:
  TInterface() = default;
  TInterface(const TInterface&) = delete;
  TInterface& operator=(const TInterface&) = delete;

  // Destroys this object. Every concrete class below TInterface overrides it with its own
  // `delete this`, so that deletion always happens through the object's own type.
  virtual void Dispose();
  virtual std::int16_t BaseQuery();

 protected:
  ~TInterface() = default;
};

// The verb client the host receives from the module: slots 2 to 8.
class TIVCSClient : public TInterface {
 public:
  virtual ShortText IdentityText() = 0;
  virtual void RunVerb(std::int16_t Index) = 0;
  virtual ShortText MenuText() = 0;
  virtual ShortText VerbText(std::int16_t Index) = 0;
  virtual std::int16_t VerbTotal() = 0;
  virtual std::int16_t VerbFlags(std::int16_t Index) = 0;
  virtual void HostNotice() = 0;

 protected:
  ~TIVCSClient() = default;
};

// The module's exports, looked up by name with dlsym.
extern "C" {
using InitVcsEntry = TIVCSClient* (*)(TInterface* host);
using ExitEntry = int (*)(int exitType);
}
inline constexpr char kInitVcsEntryName[] = "INITVCS0011";
inline constexpr char kExitEntryName[] = "WEP";
inline constexpr std::int16_t kVerbEnabled = 1;
