// SPDX-License-Identifier: MIT
#include <atomic>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "generator/generator.h"

namespace quorvel {

#if defined(__x86_64__)
namespace {

__attribute__((target("avx2"))) __m256i Load32(const char* from) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
}
__attribute__((target("avx2"))) void Store32(char* to, __m256i block) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), block);
}

// In blocks of 32, two at a time, the last of which ends at n and overlaps the ones before it;
// a zero byte makes the smallest byte of the blocks zero.
__attribute__((target("avx2"))) bool CopyHoldsZeroInBlocksOf32(char* to, const char* from,
                                                               std::size_t n) {
  __m256i least = Load32(from + n - 32);
  Store32(to + n - 32, least);
  __m256i least_odd = least;
  std::size_t at = 0;
  for (; at + 64 < n; at += 64) {
    const __m256i even = Load32(from + at);
    const __m256i odd = Load32(from + at + 32);
    Store32(to + at, even);
    Store32(to + at + 32, odd);
    least = _mm256_min_epu8(least, even);
    least_odd = _mm256_min_epu8(least_odd, odd);
  }
  if (at + 32 < n) {
    const __m256i block = Load32(from + at);
    Store32(to + at, block);
    least = _mm256_min_epu8(least, block);
  }
  const __m256i zeros =
      _mm256_cmpeq_epi8(_mm256_min_epu8(least, least_odd), _mm256_setzero_si256());
  return !_mm256_testz_si256(zeros, zeros);
}

}  // namespace
#endif

namespace {

bool CopyThroughTheLibrary(char* to, const char* from, std::size_t n) {
  // memmove, not memcpy: GCC expands a memcpy it can bound (here by 255) into `rep movsq`,
  // whose start-up costs more than the whole copy through the C library.
  std::memmove(to, from, n);
  return std::memchr(from, '\0', n) != nullptr;
}

using CopyLong = bool (*)(char* to, const char* from, std::size_t n);
bool ChooseCopyLong(char* to, const char* from, std::size_t n);

// The copy for this CPU, chosen at the first call: a constant to begin with, so that no order
// of static initialisation can find it unset.
std::atomic<CopyLong> ChosenCopyLong{ChooseCopyLong};

bool ChooseCopyLong(char* to, const char* from, std::size_t n) {
  CopyLong chosen = CopyThroughTheLibrary;
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) chosen = CopyHoldsZeroInBlocksOf32;
#endif
  ChosenCopyLong.store(chosen, std::memory_order_relaxed);
  return chosen(to, from, n);
}

}  // namespace

bool GeneratedText::CopyLongHoldsZero(char* to, const char* from, std::size_t n) {
  return ChosenCopyLong.load(std::memory_order_relaxed)(to, from, n);
}

}  // namespace quorvel
