// Turns a property description into Object Pascal source text, one fragment per verb, written
// into the text it is given. Knows nothing of the user interface: the description is a plain
// value that whoever holds the inputs fills.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "addin_interface.h"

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
    Piece piece{chars_, end_, std::min(end_ + ShortText::kCapacity, kRoom)};
    (piece.Add(parts), ...);
    end_ = piece.at;
    chars_[end_] = '\0';
  }

 private:
  // Literals, and short texts of up to 16 characters, are copied whole and may run up to 32
  // bytes past a piece's end (and so past the room): what lands there is overwritten by the
  // next piece or lies beyond the zero. That spares those copies the arithmetic of cutting them
  // to the byte.
  static constexpr std::size_t kOverrun = 32;

  struct Piece {
    char* chars;
    std::size_t at;     // where the next part goes
    std::size_t limit;  // where the piece ends: 255 characters on, the room, or a zero byte

    // A literal has no zero byte and a length the compiler knows, so it is copied whole with a
    // few moves, never through a library call.
    template <std::size_t N>
    void Add(const char (&literal)[N]) {
      static_assert(N - 1 <= kOverrun);
      std::memcpy(chars + at, literal, N - 1);
      at = std::min(at + (N - 1), limit);
    }

    void Add(const ShortText& text) {
      const std::size_t taken = std::min<std::size_t>(text.Length, limit - at);
      if (!CopyHoldsZero(chars + at, text.Chars, taken)) {
        at += taken;
        return;
      }
      const void* zero = std::memchr(text.Chars, '\0', taken);
      at += static_cast<std::size_t>(static_cast<const char*>(zero) - text.Chars);
      limit = at;
    }
  };

  // Copies n (at most 255) characters of a short text and tells whether one of them is zero, in
  // one pass. Names and types are mostly short: up to 32 characters, one or two blocks of 16,
  // inline; longer texts in blocks as wide as the CPU has.
  static bool CopyHoldsZero(char* to, const char* from, std::size_t n) {
#if defined(__SSE2__)
    if (n <= 16) {
      // One block, read and written whole (a short text's 255 characters are always there to
      // read), of which only the first n count.
      const __m128i block = Load16(from);
      Store16(to, block);
      return (ZeroBytes(block) & ((1u << n) - 1)) != 0;
    }
    if (n <= 32) {
      // Two blocks: the first 16 characters, and the last 16, which overlap them.
      const __m128i head = Load16(from);
      const __m128i tail = Load16(from + n - 16);
      Store16(to, head);
      Store16(to + n - 16, tail);
      return (ZeroBytes(head) | ZeroBytes(tail)) != 0;
    }
#endif
    return CopyLongHoldsZero(to, from, n);
  }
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
