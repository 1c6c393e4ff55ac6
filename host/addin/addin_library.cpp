// SPDX-License-Identifier: MIT
#include "host/addin/addin_library.h"

#include <dlfcn.h>

#include <QFileInfo>

namespace quorvel {

AddinLibrary::AddinLibrary(const QString& path) : path_(path) {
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
  handle_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    error_ = QStringLiteral("The add-in %1 could not be loaded: %2.")
                 .arg(path, QString::fromLocal8Bit(dlerror()));
    return;
  }
  init_ = reinterpret_cast<InitVcsEntry>(dlsym(handle_, kInitVcsEntryName));
  if (init_ == nullptr) {
    error_ = QStringLiteral("%1 is not an add-in: it has no entry %2.")
                 .arg(path, QLatin1String(kInitVcsEntryName));
    dlclose(handle_);
    handle_ = nullptr;
    return;
  }
  exit_ = reinterpret_cast<ExitEntry>(dlsym(handle_, kExitEntryName));
}

AddinLibrary::~AddinLibrary() {
  Unload();
}

TIVCSClient* AddinLibrary::NewClient(TInterface* host) const {
  return init_ != nullptr ? init_(host) : nullptr;
}

int AddinLibrary::Exit() {
  const ExitEntry exit = exit_;
  exit_ = nullptr;
  return exit != nullptr ? exit(0) : 0;
}

bool AddinLibrary::Unload(bool call_exit) {
  if (handle_ == nullptr) return true;
  if (call_exit) Exit();
  dlclose(handle_);
  handle_ = nullptr;
  init_ = nullptr;
  exit_ = nullptr;
  // dlclose leaves a library in place while anything still holds it; ask whether it went.
  void* still_loaded = dlopen(QFile::encodeName(path_).constData(), RTLD_NOW | RTLD_NOLOAD);
  if (still_loaded == nullptr) return true;
  dlclose(still_loaded);
  return false;
}

}  // namespace quorvel
