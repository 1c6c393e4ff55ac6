// SPDX-License-Identifier: MIT
// Called at the entry of every template.
#pragma once

namespace quorvel {

// Qt's string hash (its VAES path) returns without vzeroupper, so in a Qt host the upper halves
// of the vector registers are dirty whenever a verb starts, and every legacy SSE instruction
// then waits to merge with them (the former templates ran 2.4 times slower). One vzeroupper, on
// CPUs that have AVX, makes a template's speed independent of what ran before it.
inline void ClearUpperVectorState() {
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("avx")) asm volatile("vzeroupper");
#endif
}

}  // namespace quorvel
