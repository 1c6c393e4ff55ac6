// SPDX-License-Identifier: MIT
// The host's batch language: one command per line, read without any widget so that it can be
// checked on its own. The host plays the parsed commands against its editor and the add-in.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

namespace quorvel {

enum class BatchAction {
  None,            // blank line or comment
  Set,             // set FIELD "TEXT"
  Check,           // check BOX
  Uncheck,         // uncheck BOX
  Verb,            // verb N
  CaretStart,      // caret start
  CaretEnd,        // caret end
  CaretAfter,      // caret after "TEXT"
  PrintEditor,     // print editor
  PrintClipboard,  // print clipboard
  Save,            // save "PATH", or save "PATH" force over a write-protected file
  Pause,           // pause: keep running until a line or the end arrives on standard input
};

struct BatchCommand {
  BatchAction action = BatchAction::None;
  QString field;  // the dialog control named by set, check and uncheck
  QString text;   // the unescaped quoted argument of set, caret after and save
  std::int16_t verb = 0;
  bool force = false;  // save: over a file whose permissions forbid writing it
};

struct ParsedBatchLine {
  BatchCommand command;
  QString error;  // what is wrong with the line; empty when it parsed
};

// Parses one line (without its line end). A quoted argument knows the escapes \" \\ \r \n \t
// and \xHH, a code page 1252 character; '#' outside quotes starts a comment. A zero character
// in quoted text is refused, as the escape \x00 is. A line given to it alone (moved) lends its
// memory to a quoted text without escapes, which is then not copied.
ParsedBatchLine ParseBatchLine(QString line);

// The text as a script writes it: in quotes, with \" \\ \r \n and \t escaped. ParseBatchLine
// reads it back as the same text.
QString QuotedBatchText(const QString& text);

// The text as a message quotes it: written as QuotedBatchText writes it, with other control
// characters escaped too, and cut after 60 characters, the cut marked with "..." and the whole
// length: "TGauge", "AAAA...AAAA"... (31457280 characters).
QString QuotedForMessage(QStringView text);

// The message on one line: line breaks and other control characters are written as escapes
// (\n, \r, \xHH, \uHHHH), so that a name holding them cannot split it or move the cursor.
QString OnOneLine(const QString& message);

// The language as the host's --help describes it.
QString BatchLanguageHelp();

}  // namespace quorvel
