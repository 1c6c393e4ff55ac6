#include <algorithm>
#include <cstring>

#include "generator.h"

char TextBuffer[kTextBufferRoom + 1];

namespace {

// The position of the buffer's first zero byte. Only the two functions below write the buffer,
// so it is kept here instead of being searched for at every append.
std::size_t TextBufferEnd = 0;

}  // namespace

void EmptyTextBuffer() {
  TextBuffer[0] = '\0';
  TextBufferEnd = 0;
}

bool TextBufferEmpty() {
  return TextBuffer[0] == '\0';
}

void AppendText(const ShortText& piece) {
  const std::size_t taken = std::min<std::size_t>(piece.Length, kTextBufferRoom - TextBufferEnd);
  std::memmove(TextBuffer + TextBufferEnd, piece.Chars, taken);
  TextBuffer[TextBufferEnd + taken] = '\0';
  // A zero byte inside the piece ends the text there, and the next piece goes on from it.
  const void* zero = std::memchr(piece.Chars, '\0', taken);
  TextBufferEnd += zero != nullptr
                       ? static_cast<std::size_t>(static_cast<const char*>(zero) - piece.Chars)
                       : taken;
}
