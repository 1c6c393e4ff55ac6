// SPDX-License-Identifier: MIT
// The add-in loaded the way the host loads it. Calls reach the client through its virtual table
// by slot position, as a host built elsewhere would call them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/addin/addin_library.h"
#include "sdk/addin_interface.h"

namespace quorvel {

// The module as the host's loader loads it; a load that fails fails the test.
class LoadedModule : public AddinLibrary {
 public:
  LoadedModule() : AddinLibrary(QStringLiteral(QUORVEL_MODULE_PATH)) {
    if (!Loaded()) ADD_FAILURE() << Error().toStdString();
  }

  // A client the host's entry call hands out; the module makes no use of the host's interface.
  TIVCSClient* NewClient() { return AddinLibrary::NewClient(nullptr); }
};

// The nine slots, by position in the object's table.
class ClientSlots {
 public:
  explicit ClientSlots(TIVCSClient* client)
      : client_(client), table_(*reinterpret_cast<void* const* const*>(client)) {}

  void Dispose() { Slot<void (*)(TIVCSClient*)>(0)(client_); }
  std::int16_t BaseQuery() { return Slot<std::int16_t (*)(TIVCSClient*)>(1)(client_); }
  std::string IdentityText() { return Slot<ShortText (*)(TIVCSClient*)>(2)(client_).ToString(); }
  void RunVerb(std::int16_t index) {
    Slot<void (*)(TIVCSClient*, std::int16_t)>(3)(client_, index);
  }
  std::string MenuText() { return Slot<ShortText (*)(TIVCSClient*)>(4)(client_).ToString(); }
  std::string VerbText(std::int16_t index) {
    return Slot<ShortText (*)(TIVCSClient*, std::int16_t)>(5)(client_, index).ToString();
  }
  std::int16_t VerbTotal() { return Slot<std::int16_t (*)(TIVCSClient*)>(6)(client_); }
  std::int16_t VerbFlags(std::int16_t index) {
    return Slot<std::int16_t (*)(TIVCSClient*, std::int16_t)>(7)(client_, index);
  }
  void HostNotice() { Slot<void (*)(TIVCSClient*)>(8)(client_); }

 private:
  template <typename Function>
  Function Slot(int position) const {
    return reinterpret_cast<Function>(table_[position]);
  }

  TIVCSClient* client_;
  void* const* table_;
};

}  // namespace quorvel
