// SPDX-License-Identifier: MIT
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "host/runtime_folder_p.h"

namespace quorvel {

PrivateRuntimeFolder::PrivateRuntimeFolder() {
  const char* given = std::getenv("XDG_RUNTIME_DIR");
  if (given != nullptr && *given != '\0') return;
  const char* temporary = std::getenv("TMPDIR");
  std::string pattern = (temporary != nullptr && *temporary != '\0') ? temporary : "/tmp";
  pattern += "/quorvel-runtime-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkdtemp makes the folder 0700, as the runtime folder must be.
  if (mkdtemp(name.data()) == nullptr) return;  // Qt then warns and falls back as before
  path_ = name.data();
  setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
}

PrivateRuntimeFolder::~PrivateRuntimeFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace quorvel
