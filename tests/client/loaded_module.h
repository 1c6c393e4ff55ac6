// The add-in loaded the way a host loads it: dlopen, then the entries by name. Calls reach the
// client through its virtual table by slot position, as a host built elsewhere would call them.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "sdk/addin_interface.h"

class LoadedModule {
 public:
  LoadedModule() {
    handle_ = dlopen(QUORVEL_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) ADD_FAILURE() << dlerror();
    init_ = reinterpret_cast<InitVcsEntry>(Symbol(kInitVcsEntryName));
    exit_ = reinterpret_cast<ExitEntry>(Symbol(kExitEntryName));
  }
  ~LoadedModule() { Unload(/*call_exit=*/true); }
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  TIVCSClient* NewClient() { return init_(nullptr); }
  int Exit() {
    exited_ = true;
    return exit_(0);
  }
  void Unload(bool call_exit) {
    if (handle_ == nullptr) return;
    if (call_exit && !exited_) Exit();
    dlclose(handle_);
    handle_ = nullptr;
  }

 private:
  void* Symbol(const char* name) {
    void* symbol = handle_ == nullptr ? nullptr : dlsym(handle_, name);
    if (symbol == nullptr) ADD_FAILURE() << "missing " << name;
    return symbol;
  }

  void* handle_ = nullptr;
  InitVcsEntry init_ = nullptr;
  ExitEntry exit_ = nullptr;
  bool exited_ = false;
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
