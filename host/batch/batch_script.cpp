// SPDX-License-Identifier: MIT
#include "host/batch/batch_script.h"

#include <QStringList>
#include <array>
#include <bit>
#include <limits>
#include <string>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "codepage/code_page.h"
#include "sdk/host_contract.h"

namespace quorvel {
namespace {

template <std::size_t N>
bool Contains(const std::array<const char*, N>& names, QStringView name) {
  for (const char* known : names) {
    if (name == QLatin1String(known)) return true;
  }
  return false;
}

int HexValue(QChar c) {
  if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
  if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
  return -1;
}

constexpr qsizetype kMessageQuoteLength = 60;

bool BreaksMessage(char16_t c) {
  return c < 0x20 || c == 0x7F || c == 0x85 || c == 0x2028 || c == 0x2029;
}

QString EscapedControl(char16_t c) {
  switch (c) {
    case u'\n':
      return QStringLiteral("\\n");
    case u'\r':
      return QStringLiteral("\\r");
    case u'\t':
      return QStringLiteral("\\t");
    default:
      break;
  }
  if (c < 0x100) return QStringLiteral("\\x%1").arg(int{c}, 2, 16, QLatin1Char('0'));
  return QStringLiteral("\\u%1").arg(int{c}, 4, 16, QLatin1Char('0'));
}

// The first characters of text, not cutting a character that takes two UTF-16 units.
QStringView Head(QStringView text, qsizetype length) {
  if (text.size() <= length) return text;
  if (text[length - 1].isHighSurrogate()) --length;
  return text.first(length);
}

// A word of the script as a message shows it without quotes: cut as a quoted text is.
QString ShortWord(QStringView word) {
  const QString head = OnOneLine(Head(word, kMessageQuoteLength).toString());
  if (word.size() <= kMessageQuoteLength) return head;
  return QStringLiteral("%1... (%2 characters)").arg(head).arg(word.size());
}

// Where the plain run of quoted text that starts at from ends: at the next quote, backslash or
// zero byte, or the line's end. One pass, sixteen UTF-16 units at a time where the processor
// can: a text may run to megabytes.
#if defined(__SSE2__)
// Two bits for each unit of the eight at units that ends a run.
unsigned RunEnds(const char16_t* units) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
  const __m128i ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(block, _mm_set1_epi16(u'"')),
                                                 _mm_cmpeq_epi16(block, _mm_set1_epi16(u'\\'))),
                                    _mm_cmpeq_epi16(block, _mm_setzero_si128()));
  return static_cast<unsigned>(_mm_movemask_epi8(ends));
}
#endif

qsizetype PlainRunEnd(QStringView line, qsizetype from) {
  const char16_t* units = line.utf16();
  const qsizetype size = line.size();
  qsizetype at = from;
#if defined(__SSE2__)
  for (; at + 16 <= size; at += 16) {
    const unsigned first = RunEnds(units + at);
    const unsigned second = RunEnds(units + at + 8);
    if ((first | second) == 0) continue;
    return first != 0 ? at + std::countr_zero(first) / 2 : at + 8 + std::countr_zero(second) / 2;
  }
  for (; at + 8 <= size; at += 8) {
    const unsigned ends = RunEnds(units + at);
    if (ends != 0) return at + std::countr_zero(ends) / 2;
  }
#endif
  for (; at < size; ++at) {
    if (units[at] == u'"' || units[at] == u'\\' || units[at] == u'\0') return at;
  }
  return size;
}

// Walks one line from left to right: words, quoted texts, and the comment that ends it.
class LineReader {
 public:
  // owner, when given, holds the line: a quoted text without escapes is then given out of its
  // memory instead of copied (a text may run to megabytes).
  explicit LineReader(QStringView line, QString* owner = nullptr) : line_(line), owner_(owner) {}

  // True when only blanks or a comment are left.
  bool AtEnd() {
    SkipBlanks();
    return at_ == line_.size() || line_[at_] == u'#';
  }

  // The next word; empty at the end of the line or at a quote.
  QStringView Word() {
    if (AtEnd()) return {};
    const qsizetype start = at_;
    while (at_ < line_.size() && !line_[at_].isSpace() && line_[at_] != u'"' &&
           line_[at_] != u'#') {
      ++at_;
    }
    return line_.mid(start, at_ - start);
  }

  // The next quoted text, unescaped. Returns false with a reason when there is none or it is
  // malformed.
  bool Quoted(QString& text, QString& error) {
    if (AtEnd()) {
      error = QStringLiteral("missing quoted text");
      return false;
    }
    if (line_[at_] != u'"') {
      error = QStringLiteral("missing opening quote before %1").arg(ShortWord(Word()));
      return false;
    }
    ++at_;
    if (TakePlain(text)) return true;
    text.clear();
    // Room for the rest of the line: the memory is only taken as the text fills it.
    text.reserve(line_.size() - at_);
    while (at_ < line_.size()) {
      // The characters up to the next quote, backslash or zero byte go in as one piece.
      const qsizetype run_end = PlainRunEnd(line_, at_);
      text.append(line_.sliced(at_, run_end - at_));
      at_ = run_end;
      if (at_ == line_.size()) break;
      const QChar c = line_[at_++];
      if (c == u'"') return true;
      // A zero byte would end the add-in's zero-terminated text, or a file's name, early.
      if (c.isNull()) {
        error = QStringLiteral("a zero byte in quoted text is not a character");
        return false;
      }
      if (!Escape(text, error)) return false;  // what is left is a backslash
    }
    error = QStringLiteral("missing closing quote");
    return false;
  }

 private:
  // Takes a quoted text that has no escape out of the line's own memory: moved, then cut to the
  // text without a copy. Cutting writes a terminating zero over the closing quote, which the
  // reader has passed for good; the line's memory, now the text's, outlives the reading of it.
  bool TakePlain(QString& text) {
    if (owner_ == nullptr) return false;
    const qsizetype end = PlainRunEnd(line_, at_);
    if (end == line_.size() || line_[end] != u'"') return false;
    const qsizetype start = at_;
    at_ = end + 1;
    text = std::move(*owner_);
    owner_ = nullptr;
    text.truncate(end);
    text.remove(0, start);
    return true;
  }

  void SkipBlanks() {
    while (at_ < line_.size() && line_[at_].isSpace()) ++at_;
  }

  // Reads the escape after a backslash.
  bool Escape(QString& text, QString& error) {
    if (at_ == line_.size()) {
      error = QStringLiteral("bad escape \\ at the end of the line");
      return false;
    }
    const QChar c = line_[at_++];
    switch (c.unicode()) {
      case u'"':
      case u'\\':
        text.append(c);
        return true;
      case u'r':
        text.append(u'\r');
        return true;
      case u'n':
        text.append(u'\n');
        return true;
      case u't':
        text.append(u'\t');
        return true;
      case u'x':
        return HexEscape(text, error);
      default:
        error = QStringLiteral("bad escape \\%1 (known: \\\" \\\\ \\r \\n \\t \\xHH)").arg(c);
        return false;
    }
  }

  bool HexEscape(QString& text, QString& error) {
    qsizetype count = 0;
    while (count < 2 && at_ + count < line_.size() && HexValue(line_[at_ + count]) >= 0) ++count;
    if (count < 2) {
      error = QStringLiteral("bad escape \\x%1: two hexadecimal digits must follow \\x")
                  .arg(line_.mid(at_, count));
      return false;
    }
    const int high = HexValue(line_[at_]);
    const int low = HexValue(line_[at_ + 1]);
    const int byte = high * 16 + low;
    // A zero byte would end the add-in's zero-terminated text wherever it went.
    if (byte == 0) {
      error = QStringLiteral("bad escape \\x00: the zero byte is not a character");
      return false;
    }
    at_ += 2;
    text.append(AnsiToUnicode(std::string(1, static_cast<char>(byte))));
    return true;
  }

  QStringView line_;
  QString* owner_ = nullptr;
  qsizetype at_ = 0;
};

// Each parser fills the command from the rest of the line and returns an error, empty if none.
QString ParseSet(LineReader& reader, BatchCommand& command) {
  const QStringView field = reader.Word();
  if (field.isEmpty()) return QStringLiteral("set needs a field: set FIELD \"TEXT\"");
  if (Contains(kDescriptionBoxes, field)) {
    return QStringLiteral("%1 is a check box: use check or uncheck").arg(field);
  }
  if (!Contains(kDescriptionEdits, field)) {
    return QStringLiteral(
               "unknown field %1 (the edits are ClassName, PropertyName, DataType, ArrayIndex, "
               "Default and Index)")
        .arg(QuotedForMessage(field));
  }
  command.action = BatchAction::Set;
  command.field = field.toString();
  QString error;
  reader.Quoted(command.text, error);
  return error;
}

QString ParseBox(LineReader& reader, BatchCommand& command, BatchAction action) {
  const QStringView box = reader.Word();
  if (box.isEmpty()) return QStringLiteral("missing box: ReadMethod or WriteMethod");
  if (!Contains(kDescriptionBoxes, box)) {
    return QStringLiteral("unknown box %1 (the boxes are ReadMethod and WriteMethod)")
        .arg(QuotedForMessage(box));
  }
  command.action = action;
  command.field = box.toString();
  return {};
}

QString ParseVerb(LineReader& reader, BatchCommand& command) {
  const QStringView number = reader.Word();
  if (number.isEmpty()) return QStringLiteral("verb needs a number: verb N");
  const qsizetype first_digit = (number[0] == u'-' || number[0] == u'+') ? 1 : 0;
  bool digits = number.size() > first_digit;
  for (qsizetype i = first_digit; i < number.size(); ++i) digits = digits && number[i].isDigit();
  if (!digits) {
    return QStringLiteral("verb number %1 is not an integer").arg(QuotedForMessage(number));
  }
  bool fits = false;
  const qlonglong value = number.toLongLong(&fits);
  if (!fits || value < std::numeric_limits<std::int16_t>::min() ||
      value > std::numeric_limits<std::int16_t>::max()) {
    return QStringLiteral("verb number %1 is out of range (-32768 to 32767)")
        .arg(ShortWord(number));
  }
  command.action = BatchAction::Verb;
  command.verb = static_cast<std::int16_t>(value);
  return {};
}

QString ParseCaret(LineReader& reader, BatchCommand& command) {
  const QStringView where = reader.Word();
  if (where == u"start") {
    command.action = BatchAction::CaretStart;
    return {};
  }
  if (where == u"end") {
    command.action = BatchAction::CaretEnd;
    return {};
  }
  if (where != u"after") return QStringLiteral("caret needs start, end or after \"TEXT\"");
  command.action = BatchAction::CaretAfter;
  QString error;
  if (!reader.Quoted(command.text, error)) return error;
  if (command.text.isEmpty()) return QStringLiteral("caret after needs a text that is not empty");
  return {};
}

QString ParsePrint(LineReader& reader, BatchCommand& command) {
  const QStringView what = reader.Word();
  if (what == u"editor") {
    command.action = BatchAction::PrintEditor;
    return {};
  }
  if (what == u"clipboard") {
    command.action = BatchAction::PrintClipboard;
    return {};
  }
  return QStringLiteral("print needs editor or clipboard");
}

QString ParseSave(LineReader& reader, BatchCommand& command) {
  command.action = BatchAction::Save;
  QString error;
  if (!reader.Quoted(command.text, error)) return error;
  if (command.text.isEmpty()) return QStringLiteral("save needs a file name");
  if (reader.AtEnd()) return {};
  LineReader after = reader;
  if (after.Word() != u"force") return {};  // what follows is reported as extra
  reader = after;
  command.force = true;
  return {};
}

QString ParseCommand(LineReader& reader, BatchCommand& command) {
  const QStringView name = reader.Word();
  if (name == u"set") return ParseSet(reader, command);
  if (name == u"check") return ParseBox(reader, command, BatchAction::Check);
  if (name == u"uncheck") return ParseBox(reader, command, BatchAction::Uncheck);
  if (name == u"verb") return ParseVerb(reader, command);
  if (name == u"caret") return ParseCaret(reader, command);
  if (name == u"print") return ParsePrint(reader, command);
  if (name == u"save") return ParseSave(reader, command);
  if (name == u"pause") {
    command.action = BatchAction::Pause;
    return {};
  }
  if (name.isEmpty()) return QStringLiteral("a command must start the line, not a quote");
  return QStringLiteral("unknown command %1").arg(QuotedForMessage(name));
}

}  // namespace

ParsedBatchLine ParseBatchLine(QString line) {
  ParsedBatchLine parsed;
  LineReader reader(line, &line);
  if (reader.AtEnd()) return parsed;
  parsed.error = ParseCommand(reader, parsed.command);
  if (parsed.error.isEmpty() && !reader.AtEnd()) {
    const QStringView extra = reader.Word();
    parsed.error =
        extra.isEmpty()
            ? QStringLiteral("unexpected quoted text after the command")
            : QStringLiteral("unexpected %1 after the command").arg(QuotedForMessage(extra));
  }
  if (!parsed.error.isEmpty()) parsed.command = BatchCommand{};
  return parsed;
}

QString QuotedBatchText(const QString& text) {
  QString quoted;
  quoted.reserve(text.size() + 2);
  quoted.append(QLatin1Char('"'));
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'"':
        quoted.append(QStringLiteral("\\\""));
        break;
      case u'\\':
        quoted.append(QStringLiteral("\\\\"));
        break;
      case u'\r':
        quoted.append(QStringLiteral("\\r"));
        break;
      case u'\n':
        quoted.append(QStringLiteral("\\n"));
        break;
      case u'\t':
        quoted.append(QStringLiteral("\\t"));
        break;
      default:
        quoted.append(c);
    }
  }
  quoted.append(QLatin1Char('"'));
  return quoted;
}

QString QuotedForMessage(QStringView text) {
  const QString quoted = OnOneLine(QuotedBatchText(Head(text, kMessageQuoteLength).toString()));
  if (text.size() <= kMessageQuoteLength) return quoted;
  return QStringLiteral("%1... (%2 characters)").arg(quoted).arg(text.size());
}

QString OnOneLine(const QString& message) {
  QString line;
  line.reserve(message.size());
  for (const QChar c : message) {
    if (BreaksMessage(c.unicode())) {
      line += EscapedControl(c.unicode());
    } else {
      line += c;
    }
  }
  return line;
}

QString BatchLanguageHelp() {
  return QStringLiteral(
      "Script lines (UTF-8; '#' starts a comment; blank lines are skipped):\n"
      "  set FIELD \"TEXT\"      types TEXT into the dialog's edit FIELD: ClassName,\n"
      "                        PropertyName, DataType, ArrayIndex, Default or Index\n"
      "  check BOX             checks ReadMethod or WriteMethod\n"
      "  uncheck BOX           clears ReadMethod or WriteMethod\n"
      "  verb N                picks verb N as the menu does; verb 0 opens the dialog,\n"
      "                        which the script closes at once with Enter. A verb the\n"
      "                        add-in does not have, or whose text is not pasted, is a\n"
      "                        bad line\n"
      "  caret start           moves the caret to the start of the document\n"
      "  caret end             moves the caret to the end of the document\n"
      "  caret after \"TEXT\"    moves the caret to just after the first TEXT; a line break\n"
      "                        in TEXT is \\n whatever the file's line ends\n"
      "  print editor          writes the document as it would be saved (UTF-8)\n"
      "  print clipboard       writes the clipboard's text (UTF-8); fails when another\n"
      "                        program holds it and does not answer within 2 seconds\n"
      "  save \"PATH\"           saves the document to PATH, but never over a FIFO, device\n"
      "                        or socket, on /proc or /sys, nor over the opened unit once\n"
      "                        another program changed it, nor over a write-protected file\n"
      "                        (no write permission, or none for anyone, as root too);\n"
      "                        /dev/stdout and /dev/stderr get the file's bytes\n"
      "  save \"PATH\" force     saves as save does, over a write-protected file too\n"
      "  pause                 keeps the editor running (and the clipboard served) until a\n"
      "                        line or the end of input arrives on standard input\n"
      "Quoted texts know the escapes \\\" \\\\ \\r \\n \\t and \\xHH (a code page 1252 "
      "character).\n"
      "A bad line, or a print or save that cannot write, stops the script with status 2 and\n"
      "\"line N: \" and the fault on stderr. A closed standard input reads as empty.\n");
}

}  // namespace quorvel
