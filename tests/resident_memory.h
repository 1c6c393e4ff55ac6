// The resident memory of this process, for tests and benchmarks that watch it grow.
#pragma once

#include <fstream>
#include <string>

// VmRSS from /proc/self/status, in KiB; -1 when it cannot be read.
inline long ResidentKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}
