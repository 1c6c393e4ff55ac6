// SPDX-License-Identifier: MIT
// The add-in the host holds: its library and the one verb client the host calls.
#pragma once

#include <QString>

#include "host/addin/addin_library.h"
#include "sdk/addin_interface.h"

namespace quorvel {

// A loaded add-in module and the verb client it returned. Unloading disposes of the client,
// calls WEP, then closes the library.
class AddinModule {
 public:
  // Loads the library at path (absolute, never searched for) and asks it for a client.
  // On failure, Loaded() is false and Error() says why.
  explicit AddinModule(const QString& path);
  ~AddinModule();
  AddinModule(const AddinModule&) = delete;
  AddinModule& operator=(const AddinModule&) = delete;

  bool Loaded() const { return client_ != nullptr; }
  const QString& Error() const { return error_; }
  const QString& Path() const { return library_.Path(); }
  TIVCSClient* Client() const { return client_; }

 private:
  AddinLibrary library_;  // closed last, after the client and the host's interface are gone
  QString error_;
  TInterface* host_ = nullptr;
  TIVCSClient* client_ = nullptr;
};

}  // namespace quorvel
