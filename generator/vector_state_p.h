// Called at the entry of every template.
#pragma once

// Qt's string hash (its VAES path) returns without vzeroupper, leaving the upper halves of the
// vector registers dirty in any process with a Qt application; until something clears them,
// every legacy SSE instruction of the templates waits to merge with them (2 to 2.5 times
// slower). One vzeroupper clears them, on CPUs that have it.
inline void ClearUpperVectorState() {
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("avx")) asm volatile("vzeroupper");
#endif
}
