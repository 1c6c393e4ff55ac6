// SPDX-License-Identifier: MIT
// Feeds the batch script parser arbitrary lines. It must not crash, and every command it parses,
// written again in the language with its text quoted by QuotedBatchText, must parse back to the
// same command, whether or not the line is the parser's alone. The code page check that the
// dialog's edits apply to a set's text must agree with the conversion, which goes one character at
// a time.
#include <QByteArrayView>
#include <QStringDecoder>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "codepage/code_page.h"
#include "host/batch/batch_script.h"

namespace quorvel {
namespace {

// The command as a script line, in the one spelling the language documents.
QString Written(const BatchCommand& command) {
  const QString text = QuotedBatchText(command.text);
  switch (command.action) {
    case BatchAction::None:
      return {};
    case BatchAction::Set:
      return QStringLiteral("set %1 %2").arg(command.field, text);
    case BatchAction::Check:
      return QStringLiteral("check ") + command.field;
    case BatchAction::Uncheck:
      return QStringLiteral("uncheck ") + command.field;
    case BatchAction::Verb:
      return QStringLiteral("verb %1").arg(command.verb);
    case BatchAction::CaretStart:
      return QStringLiteral("caret start");
    case BatchAction::CaretEnd:
      return QStringLiteral("caret end");
    case BatchAction::CaretAfter:
      return QStringLiteral("caret after ") + text;
    case BatchAction::PrintEditor:
      return QStringLiteral("print editor");
    case BatchAction::PrintClipboard:
      return QStringLiteral("print clipboard");
    case BatchAction::Save:
      return QStringLiteral("save ") + text +
             (command.force ? QStringLiteral(" force") : QString());
    case BatchAction::Pause:
      return QStringLiteral("pause");
  }
  return {};
}

bool Same(const BatchCommand& a, const BatchCommand& b) {
  return a.action == b.action && a.field == b.field && a.text == b.text && a.verb == b.verb &&
         a.force == b.force;
}

[[noreturn]] void Fail(const char* what, const QString& line, const QString& again) {
  std::fprintf(stderr, "%s\n  line:    %s\n  written: %s\n", what,
               line.toUtf8().toHex(' ').constData(), again.toUtf8().toHex(' ').constData());
  std::abort();
}

int CheckInput(const std::uint8_t* data, std::size_t size) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString line = utf8.decode(QByteArrayView(data, static_cast<qsizetype>(size)));
  if (FitsAnsi(line) != (AnsiToUnicode(UnicodeToAnsi(line)) == line)) {
    Fail("the code page check and the conversion disagree", line, line);
  }
  const ParsedBatchLine parsed = ParseBatchLine(line);
  // A line that is the parser's alone lends its memory to a plain quoted text: the same command.
  const ParsedBatchLine owned = ParseBatchLine(QString(line.constData(), line.size()));
  if (owned.error != parsed.error || !Same(owned.command, parsed.command)) {
    Fail("a line of the parser's own parses otherwise", line, line);
  }
  if (!parsed.error.isEmpty()) return 0;
  const QString again = Written(parsed.command);
  const ParsedBatchLine reparsed = ParseBatchLine(again);
  if (!reparsed.error.isEmpty()) Fail("the written command does not parse", line, again);
  if (!Same(parsed.command, reparsed.command))
    Fail("the written command parses otherwise", line, again);
  return 0;
}

}  // namespace
}  // namespace quorvel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return quorvel::CheckInput(data, size);
}
