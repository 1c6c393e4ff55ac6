#include "host/addin/addin_module.h"

#include <dlfcn.h>

#include <QFileInfo>

namespace {

// What the host hands to the add-in's entry; this add-in never uses it.
class THostInterface final : public TInterface {
 public:
  void Dispose() override { delete this; }
};

}  // namespace

AddinModule::AddinModule(const QString& path) : path_(path) {
  const QFileInfo file(path);
  // An add-in is never searched for: a relative name would let dlopen look along its paths.
  if (!file.isAbsolute()) {
    error_ = QStringLiteral("The add-in path %1 is not absolute.").arg(path);
    return;
  }
  if (!file.exists()) {
    error_ = QStringLiteral("The add-in %1 does not exist.").arg(path);
    return;
  }
  library_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
  if (library_ == nullptr) {
    error_ = QStringLiteral("The add-in %1 could not be loaded: %2.")
                 .arg(path, QString::fromLocal8Bit(dlerror()));
    return;
  }
  auto entry = reinterpret_cast<InitVcsEntry>(dlsym(library_, kInitVcsEntryName));
  if (entry == nullptr) {
    error_ = QStringLiteral("%1 is not an add-in: it has no entry %2.")
                 .arg(path, QLatin1String(kInitVcsEntryName));
    dlclose(library_);
    library_ = nullptr;
    return;
  }
  host_ = new THostInterface();
  client_ = entry(host_);
  if (client_ == nullptr) error_ = QStringLiteral("The add-in %1 returned no client.").arg(path);
}

AddinModule::~AddinModule() {
  if (client_ != nullptr) client_->Dispose();
  if (host_ != nullptr) host_->Dispose();
  if (library_ == nullptr) return;
  if (auto exit = reinterpret_cast<ExitEntry>(dlsym(library_, kExitEntryName))) exit(0);
  dlclose(library_);
}
