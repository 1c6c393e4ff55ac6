// SPDX-License-Identifier: MIT
// The resident memory of this process, for tests and benchmarks that watch it grow.
#pragma once

#include <fstream>
#include <string>

namespace quorvel {

// Under AddressSanitizer freed memory is held in quarantine, so resident memory grows without
// any leak; there LeakSanitizer does the counting instead.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kResidentMemoryCounts = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kResidentMemoryCounts = false;
#else
inline constexpr bool kResidentMemoryCounts = true;
#endif
#else
inline constexpr bool kResidentMemoryCounts = true;
#endif

// VmRSS from /proc/self/status, in KiB; -1 when it cannot be read.
inline long ResidentKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace quorvel
