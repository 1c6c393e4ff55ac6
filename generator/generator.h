// SPDX-License-Identifier: MIT
// Turns a property description into Object Pascal source text, one fragment per verb, written
// into the text it is given. Knows nothing of the user interface: the description is a plain
// value that whoever holds the inputs fills.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sdk/addin_interface.h"

namespace quorvel {

// The eight inputs of a property. The initial value has every text empty and both boxes clear.
// A text counts as filled when its length is not zero.
struct PropertyDescription {
  ShortText ClassName;
  ShortText PropertyName;
  ShortText DataType;
  ShortText ArrayIndex;
  ShortText Default;
  ShortText Index;
  bool ReadMethod = false;
  bool WriteMethod = false;
};

// The zero-terminated text of one verb, appended piece by piece.
class GeneratedText {
 public:
  // The most any verb writes: nine full pieces and two index pieces of "Paste Method(s)".
  static constexpr std::size_t kRoom = 9 * ShortText::kCapacity + 2 * 17;

  GeneratedText() { Empty(); }

  void Empty() {
    end_ = 0;
    chars_[0] = '\0';
  }
  bool IsEmpty() const { return chars_[0] == '\0'; }
  const char* Text() const { return chars_; }

  // Appends one piece: string literals and short texts joined left to right and cut at 255
  // characters, as a ShortText join cuts them; what would pass the room is dropped. A zero byte
  // inside a short text ends the text there, and the next piece goes on from it.
  template <typename... Parts>
  void AppendText(const Parts&... parts) {
    static_assert((PastTheEnd<Parts>() + ... + kShortBlock) <= kOverrun);
    Piece piece{chars_, end_, std::min(end_ + ShortText::kCapacity, kRoom)};
    (piece.Add(parts), ...);
    end_ = std::min(piece.at, piece.end);
    chars_[end_] = '\0';
  }

 private:
  // Parts are copied one after the other without looking at the piece's end, which is applied
  // once, when the piece is finished: that keeps the cut out of the chain of additions every
  // part waits for. So literals and short texts (and the block a text of up to 16 characters is
  // copied in) may run past the piece's end, and the room, by at most kOverrun bytes; what lands
  // there is overwritten by the next piece or lies beyond the zero. Longer texts are cut at the
  // piece's end before they are copied.
  static constexpr std::size_t kShortBlock = 16;
  static constexpr std::size_t kShortText = 2 * kShortBlock;
  static constexpr std::size_t kOverrun = 128;

  // How far a part can take a piece past its end: a literal by its length, a short text by at
  // most 32.
  template <typename Part>
  static constexpr std::size_t PastTheEnd() {
    if constexpr (std::is_same_v<Part, ShortText>) {
      return kShortText;
    } else {
      return std::extent_v<Part> - 1;
    }
  }

  struct Piece {
    char* chars;
    std::size_t at;   // where the next part goes
    std::size_t end;  // where the piece ends: 255 characters on, the room, or a zero byte

    // A literal has no zero byte and a length the compiler knows, so it is copied whole with a
    // few moves, never through a library call.
    template <std::size_t N>
    void Add(const char (&literal)[N]) {
      std::memcpy(chars + at, literal, N - 1);
      at += N - 1;
    }

    void Add(const ShortText& text) {
      std::size_t taken = text.Length;
      if (taken > kShortText) taken = at < end ? std::min(taken, end - at) : 0;
      const std::size_t zero = CopyUpToZero(chars + at, text.Chars, taken);
      if (zero < taken) end = std::min(end, at + zero);
      at += taken;
    }
  };

  // Copies n (at most 255) characters of a short text and returns where the first zero byte
  // among them is, or n: one pass over the text. Names and types are mostly short: up to 32
  // characters, one or two blocks of 16, inline; longer texts in blocks as wide as the CPU has.
  static std::size_t CopyUpToZero(char* to, const char* from, std::size_t n) {
#if defined(__SSE2__)
    if (n <= kShortBlock) {
      // One block, read and written whole (a short text's 255 characters are always there to
      // read), of which only the first n count.
      const __m128i block = Load16(from);
      Store16(to, block);
      return static_cast<std::size_t>(__builtin_ctz(ZeroBytes(block) | 1u << n));
    }
    if (n <= kShortText) {
      // Two blocks: the first 16 characters, and the last 16, which overlap them.
      const __m128i head = Load16(from);
      const __m128i tail = Load16(from + n - kShortBlock);
      Store16(to, head);
      Store16(to + n - kShortBlock, tail);
      const std::uint64_t zeros = ZeroBytes(head) |
                                  std::uint64_t{ZeroBytes(tail)} << (n - kShortBlock) |
                                  std::uint64_t{1} << n;
      return static_cast<std::size_t>(__builtin_ctzll(zeros));
    }
#endif
    if (!CopyLongHoldsZero(to, from, n)) return n;
    return static_cast<std::size_t>(static_cast<const char*>(std::memchr(from, '\0', n)) - from);
  }
  // Copies n characters and tells whether one of them is zero: for more than 32 (for any number
  // without SSE2), in blocks of 32 where the CPU has AVX2, else through the C library.
  static bool CopyLongHoldsZero(char* to, const char* from, std::size_t n);

#if defined(__SSE2__)
  static __m128i Load16(const char* from) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  }
  static void Store16(char* to, __m128i block) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), block);
  }
  // One bit for each of the 16 bytes, set where the byte is zero.
  static unsigned ZeroBytes(__m128i block) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_setzero_si128())));
  }
#endif

  char chars_[kRoom + 1 + kOverrun];
  std::size_t end_;
};

// The templates: each appends its verb's text.
void EmitPropertyDeclaration(const PropertyDescription& description, GeneratedText& text);
void EmitStorageField(const PropertyDescription& description, GeneratedText& text);
void EmitAccessDeclarations(const PropertyDescription& description, GeneratedText& text);
void EmitAccessBodies(const PropertyDescription& description, GeneratedText& text);

using TextTemplate = void (*)(const PropertyDescription& description, GeneratedText& text);

// A verb that writes text: its caption in the host's menu, and its template.
struct PasteVerb {
  const char* caption;
  TextTemplate text_template;
};

// The paste verbs, in menu order; "Set Properties..." comes before them.
inline constexpr std::array<PasteVerb, 4> kPasteVerbs = {{
    {"Paste Published", EmitPropertyDeclaration},
    {"Paste Private", EmitStorageField},
    {"Paste Protected", EmitAccessDeclarations},
    {"Paste Method(s)", EmitAccessBodies},
}};

}  // namespace quorvel
