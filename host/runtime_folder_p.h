// SPDX-License-Identifier: MIT
// A runtime folder of the program's own when the session gives none (XDG_RUNTIME_DIR unset, as
// under cron, ssh or a bare container): Qt would otherwise warn on standard error and fall back
// to a shared folder in /tmp.
#pragma once

#include <string>

namespace quorvel {

class PrivateRuntimeFolder {
 public:
  // Makes the folder (mode 0700, under $TMPDIR or /tmp) and points XDG_RUNTIME_DIR at it, only
  // when XDG_RUNTIME_DIR is unset or empty.
  PrivateRuntimeFolder();
  // Removes the folder with whatever was left in it.
  ~PrivateRuntimeFolder();
  PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
  PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

 private:
  std::string path_;  // empty when the session's own folder is used
};

}  // namespace quorvel
