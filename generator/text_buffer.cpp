#include <algorithm>
#include <cstring>

#include "generator.h"

char TextBuffer[kTextBufferRoom + 1];

void EmptyTextBuffer() {
  TextBuffer[0] = '\0';
}

bool TextBufferEmpty() {
  return TextBuffer[0] == '\0';
}

void AppendText(const ShortText& piece) {
  // strnlen keeps a buffer whose zero was overwritten from running past the end.
  const std::size_t end = strnlen(TextBuffer, kTextBufferRoom);
  const std::size_t taken = std::min<std::size_t>(piece.Length, kTextBufferRoom - end);
  std::memcpy(TextBuffer + end, piece.Chars, taken);
  TextBuffer[end + taken] = '\0';
}
