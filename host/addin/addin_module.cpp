// SPDX-License-Identifier: MIT
#include "host/addin/addin_module.h"

namespace quorvel {
namespace {

// What the host hands to the add-in's entry; this add-in never uses it.
class THostInterface final : public TInterface {
 public:
  void Dispose() override { delete this; }
};

}  // namespace

AddinModule::AddinModule(const QString& path) : library_(path), error_(library_.Error()) {
  if (!library_.Loaded()) return;
  host_ = new THostInterface();  // disposed of by the destructor
  client_ = library_.NewClient(host_);
  if (client_ == nullptr) error_ = QStringLiteral("The add-in %1 returned no client.").arg(path);
}

AddinModule::~AddinModule() {
  if (client_ != nullptr) client_->Dispose();
  if (host_ != nullptr) host_->Dispose();
}

}  // namespace quorvel
