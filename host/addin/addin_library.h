// SPDX-License-Identifier: MIT
// An add-in library loaded as the host loads it: by an absolute path, never searched for, with
// its entries looked up by name. The host, the tests and the benchmarks all load it this way.
#pragma once

#include <QString>

#include "sdk/addin_interface.h"

namespace quorvel {

class AddinLibrary {
 public:
  // Loads the library at path and finds its INITVCS0011 (and its WEP, when it has one). On
  // failure, Loaded() is false and Error() says why.
  explicit AddinLibrary(const QString& path);
  // Unload().
  ~AddinLibrary();
  AddinLibrary(const AddinLibrary&) = delete;
  AddinLibrary& operator=(const AddinLibrary&) = delete;

  bool Loaded() const { return init_ != nullptr; }
  const QString& Error() const { return error_; }
  const QString& Path() const { return path_; }

  // A further client from INITVCS0011, which hands it host; null unless Loaded().
  TIVCSClient* NewClient(TInterface* host) const;
  // Runs WEP, once; its result, or 0 when there is none to run.
  int Exit();
  // Runs WEP unless it ran (or call_exit is false), then closes the library. True when the
  // library has left the process, so that a next load runs its start-up again.
  bool Unload(bool call_exit = true);

 private:
  QString path_;
  QString error_;
  void* handle_ = nullptr;
  InitVcsEntry init_ = nullptr;
  ExitEntry exit_ = nullptr;
};

}  // namespace quorvel
