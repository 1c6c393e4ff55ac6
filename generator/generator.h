// Turns a property description into Object Pascal source text, one fragment per verb, written
// into the text it is given. Knows nothing of the user interface: the description is a plain
// value that whoever holds the inputs fills.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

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
  // Literals and short texts are copied whole and may run up to 32 bytes past a piece's end
  // (and so past the room): what lands there is overwritten by the next piece or lies beyond
  // the zero. That spares those copies the arithmetic of cutting them to the byte.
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

    void Add(const ShortText& value) {
      const std::size_t taken = std::min<std::size_t>(value.Length, limit - at);
      const char* zero = nullptr;
      if (taken <= kShortCopy) {
        std::memcpy(chars + at, value.Chars, kShortCopy);
        if (HoldsZero(value.Chars, taken)) zero = FirstZero(value.Chars, taken);
      } else {
        CopyLong(chars + at, value.Chars, taken);
        zero = FirstZero(value.Chars, taken);
      }
      if (zero == nullptr) {
        at += taken;
        return;
      }
      at += static_cast<std::size_t>(zero - value.Chars);
      limit = at;
    }
  };

  // Most names and types fit in one block of 16 bytes, copied and checked for a zero byte
  // inline; longer texts go to the C library, whose copies and searches are vectorised.
  static constexpr std::size_t kShortCopy = 16;

  // Whether one of the first n (at most 16) bytes at p is zero; reads 16 bytes.
  static bool HoldsZero(const char* p, std::size_t n) {
    // 16 zeros, then 16 bytes 0xFF: taken from 16 - n on, it sets every byte from n on to 0xFF.
    static constexpr unsigned char kMask[2 * kShortCopy] = {
        0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
        0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::uint64_t low, high, mask_low, mask_high;
    std::memcpy(&low, p, 8);
    std::memcpy(&high, p + 8, 8);
    std::memcpy(&mask_low, kMask + kShortCopy - n, 8);
    std::memcpy(&mask_high, kMask + kShortCopy - n + 8, 8);
    return HasZeroByte(low | mask_low) || HasZeroByte(high | mask_high);
  }
  static constexpr bool HasZeroByte(std::uint64_t word) {
    return ((word - 0x0101010101010101u) & ~word & 0x8080808080808080u) != 0;
  }
  static const char* FirstZero(const char* p, std::size_t n) {
    return static_cast<const char*>(std::memchr(p, '\0', n));
  }
  static void CopyLong(char* to, const char* from, std::size_t n) { std::memcpy(to, from, n); }

  char chars_[kRoom + 1 + kOverrun];
  std::size_t end_;
};

void EmitPropertyDeclaration(const PropertyDescription& description, GeneratedText& text);
void EmitStorageField(const PropertyDescription& description, GeneratedText& text);
void EmitAccessDeclarations(const PropertyDescription& description, GeneratedText& text);
void EmitAccessBodies(const PropertyDescription& description, GeneratedText& text);

using TextTemplate = void (*)(const PropertyDescription& description, GeneratedText& text);

// A verb that writes text: its caption in the host's menu, and its template.
struct PasteVerb {
  const char* caption;
  TextTemplate write;
};

// The paste verbs, in menu order; "Set Properties..." comes before them.
inline constexpr std::array<PasteVerb, 4> kPasteVerbs = {{
    {"Paste Published", EmitPropertyDeclaration},
    {"Paste Private", EmitStorageField},
    {"Paste Protected", EmitAccessDeclarations},
    {"Paste Method(s)", EmitAccessBodies},
}};
