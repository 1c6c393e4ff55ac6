// SPDX-License-Identifier: MIT
// Feeds the source-file codec arbitrary files. Whatever it accepts must come back byte for byte,
// its text must hold no CR, and the lines it lists as ending otherwise must be in order, inside
// the text, and really other than the main style. It may refuse only what starts as UTF-16.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "host/files/source_file.h"

namespace quorvel {
namespace {

[[noreturn]] void Fail(const char* what, const QByteArray& input, const QByteArray& output = {}) {
  std::fprintf(stderr, "%s\n  input  (%lld): %s\n  output (%lld): %s\n", what,
               static_cast<long long>(input.size()), input.toHex(' ').constData(),
               static_cast<long long>(output.size()), output.toHex(' ').constData());
  std::abort();
}

bool StartsAsUtf16(const QByteArray& bytes) {
  return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

void CheckLineEnds(const SourceText& source, const QByteArray& input) {
  if (source.text.contains(u'\r')) Fail("a CR is left in the text", input);
  const qsizetype lines = source.text.count(u'\n');
  qsizetype previous = -1;
  for (const OtherLineEnd& other : source.other_line_ends) {
    if (other.line <= previous || other.line >= lines) Fail("a line end is out of place", input);
    if (other.end == source.line_end) Fail("a listed line end is the main style", input);
    previous = other.line;
  }
}

int CheckInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  SourceText source;
  QString reason;
  if (!DecodeSource(input, source, reason)) {
    if (!StartsAsUtf16(input)) Fail("refused a file it can carry", input);
    return 0;
  }
  CheckLineEnds(source, input);
  const QByteArray output = EncodeSource(source);
  if (output != input) Fail("written back differently", input, output);
  return 0;
}

}  // namespace
}  // namespace quorvel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return quorvel::CheckInput(data, size);
}
