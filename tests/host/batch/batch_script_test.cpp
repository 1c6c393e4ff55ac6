// SPDX-License-Identifier: MIT
#include "host/batch/batch_script.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

// A parsed line as one readable text; control characters in quoted text are shown by name.
std::string Describe(const ParsedBatchLine& parsed) {
  // An error wins: a line that failed to parse is described by its message alone, whatever the
  // command holds.
  if (!parsed.error.isEmpty()) return "error: " + parsed.error.toStdString();
  const BatchCommand& command = parsed.command;
  QString text = command.text;
  // CR, LF and tab are named, so expected texts stay on one line and a stray control character is
  // visible.
  text.replace(QLatin1Char('\r'), QStringLiteral("<CR>"))
      .replace(QLatin1Char('\n'), QStringLiteral("<LF>"))
      .replace(QLatin1Char('\t'), QStringLiteral("<TAB>"));
  // Brackets show the quoted text's edges, so leading and trailing blanks are checked too.
  const std::string quoted = "[" + text.toStdString() + "]";
  const std::string field = command.field.toStdString();
  // Every action has its own word, so a row's expected text names the command and only the fields
  // that action uses.
  switch (command.action) {
    case BatchAction::None:
      return "nothing";
    case BatchAction::Set:
      return "set " + field + " " + quoted;
    case BatchAction::Check:
      return "check " + field;
    case BatchAction::Uncheck:
      return "uncheck " + field;
    case BatchAction::Verb:
      return "verb " + std::to_string(command.verb);
    case BatchAction::CaretStart:
      return "caret start";
    case BatchAction::CaretEnd:
      return "caret end";
    case BatchAction::CaretAfter:
      return "caret after " + quoted;
    case BatchAction::PrintEditor:
      return "print editor";
    case BatchAction::PrintClipboard:
      return "print clipboard";
    case BatchAction::Save:
      // " force" is added only when the command carries the force flag.
      return "save " + quoted + (command.force ? " force" : "");
    case BatchAction::Pause:
      return "pause";
  }
  // Reached only for a value outside the listed actions; such a value is described as "?" and
  // fails any row.
  return "?";
}

// The line is a std::string rather than a C string, so a row can hold a zero byte; RawZeroByte
// builds one with an explicit length of 10.
struct LineCase {
  const char* name;
  std::string line;
  const char* expected;
};

class ParseLine : public testing::TestWithParam<LineCase> {};

TEST_P(ParseLine, GivesTheCommandOrSaysWhatIsWrong) {
  const LineCase& c = GetParam();
  // Converted with an explicit length, so an embedded zero byte reaches the parser instead of
  // ending the line.
  const QString line = QString::fromUtf8(c.line.data(), static_cast<qsizetype>(c.line.size()));
  EXPECT_EQ(Describe(ParseBatchLine(line)), c.expected) << c.line;
}

// Lines that parse. Empty, blank and # lines do nothing, and # ends a line only outside quotes.
// Words may be separated by tabs. A verb number may carry a sign and must lie in -32768 to 32767.
// \xHH names a byte of a single-byte code page, so \x80 reads as € rather than U+0080, while other
// text is read as UTF-8.
const LineCase kCommands[] = {
    {"Empty", "", "nothing"},
    {"Blanks", "  \t ", "nothing"},
    {"Comment", "# set ClassName \"x\"", "nothing"},
    {"IndentedComment", "   # note", "nothing"},
    {"Set", "set ClassName \"TGauge\"", "set ClassName [TGauge]"},
    {"SetEmpty", "set Default \"\"", "set Default []"},
    {"SetKeepsBlanks", "set ArrayIndex \" I : Integer \"", "set ArrayIndex [ I : Integer ]"},
    {"Escapes", R"(set Default "a\"b\\c\rd\ne\tf")", "set Default [a\"b\\c<CR>d<LF>e<TAB>f]"},
    {"CodePageEscapes", R"(set DataType "\x80\x99 \xE9\xe9 \x41\xFF")", "set DataType [€™ éé Aÿ]"},
    {"LowerCaseHexDigits", R"(set Default "\xab\xcd\xef\xfa")", "set Default [«Íïú]"},
    {"Utf8Text", "set PropertyName \"Größe\"", "set PropertyName [Größe]"},
    {"HashInsideQuotes", "set Default \"#1\" # the default", "set Default [#1]"},
    {"CommentAfterCommand", "verb 2# Paste Private", "verb 2"},
    {"Check", "check ReadMethod", "check ReadMethod"},
    {"Uncheck", "uncheck WriteMethod", "uncheck WriteMethod"},
    {"VerbZero", "verb 0", "verb 0"},
    {"VerbNegative", "verb -1", "verb -1"},
    {"VerbPlusSign", "verb +4", "verb 4"},
    {"VerbHighest", "verb 32767", "verb 32767"},
    {"VerbLowest", "verb -32768", "verb -32768"},
    {"TabsBetweenWords", "verb\t\t3", "verb 3"},
    {"CaretStart", "caret start", "caret start"},
    {"CaretEnd", "caret end", "caret end"},
    {"CaretAfter", R"(caret after "Private\n")", "caret after [Private<LF>]"},
    {"PrintEditor", "print editor", "print editor"},
    {"PrintClipboard", "print clipboard", "print clipboard"},
    {"Save", R"(save "out dir/unit1.pas")", "save [out dir/unit1.pas]"},
    {"SaveForce", R"(save "unit.pas" force # over its 0444)", "save [unit.pas] force"},
    {"Pause", "pause", "pause"},
};
INSTANTIATE_TEST_SUITE_P(Commands, ParseLine, testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines that fail, each with the message Describe shows after "error: ". Command and field names
// must match case exactly, so Verb and classname are unknown. A number past the range, even one
// too long for any integer type, is reported as out of range rather than as not an integer.
const LineCase kBadLines[] = {
    {"UnknownCommand", "paste 2", "error: unknown command \"paste\""},
    {"CommandsHaveCase", "Verb 2", "error: unknown command \"Verb\""},
    {"QuoteFirst", "\"set\"", "error: a command must start the line, not a quote"},
    {"UnknownField", "set Colour \"x\"",
     "error: unknown field \"Colour\" (the edits are ClassName, PropertyName, DataType, "
     "ArrayIndex, Default and Index)"},
    {"FieldsHaveCase", "set classname \"x\"",
     "error: unknown field \"classname\" (the edits are ClassName, PropertyName, DataType, "
     "ArrayIndex, Default and Index)"},
    {"SetOnABox", "set ReadMethod \"x\"", "error: ReadMethod is a check box: use check or uncheck"},
    {"SetWithoutField", "set", "error: set needs a field: set FIELD \"TEXT\""},
    {"CheckAnEdit", "check ClassName",
     "error: unknown box \"ClassName\" (the boxes are ReadMethod and WriteMethod)"},
    {"CheckWithoutBox", "uncheck", "error: missing box: ReadMethod or WriteMethod"},
    {"UnknownEscape", R"(set Default "\q")",
     R"(error: bad escape \q (known: \" \\ \r \n \t \xHH))"},
    {"OneHexDigit", R"(set Default "\x4")",
     R"(error: bad escape \x4: two hexadecimal digits must follow \x)"},
    {"NoHexDigit", R"(set Default "\xg1")",
     R"(error: bad escape \x: two hexadecimal digits must follow \x)"},
    {"ZeroByte", R"(set Default "\x00")",
     R"(error: bad escape \x00: the zero byte is not a character)"},
    {"RawZeroByte", std::string("save \"a\0b\"", 10),
     "error: a zero byte in quoted text is not a character"},
    {"BackslashAtEnd", R"(set Default "abc\)", R"(error: bad escape \ at the end of the line)"},
    {"NoOpeningQuote", "set ClassName TGauge", "error: missing opening quote before TGauge"},
    {"NoClosingQuote", "set ClassName \"TGauge", "error: missing closing quote"},
    {"EscapedClosingQuote", R"(set ClassName "a\")", "error: missing closing quote"},
    {"NoQuotedText", "set ClassName", "error: missing quoted text"},
    {"VerbWithoutNumber", "verb", "error: verb needs a number: verb N"},
    {"VerbWord", "verb two", "error: verb number \"two\" is not an integer"},
    {"VerbFraction", "verb 1.5", "error: verb number \"1.5\" is not an integer"},
    {"VerbSignOnly", "verb -", "error: verb number \"-\" is not an integer"},
    {"VerbTooHigh", "verb 32768", "error: verb number 32768 is out of range (-32768 to 32767)"},
    {"VerbTooLow", "verb -32769", "error: verb number -32769 is out of range (-32768 to 32767)"},
    {"VerbHuge", "verb 99999999999999999999",
     "error: verb number 99999999999999999999 is out of range (-32768 to 32767)"},
    {"ExtraWord", "verb 1 2", "error: unexpected \"2\" after the command"},
    {"ExtraQuotedText", "print editor \"x\"", "error: unexpected quoted text after the command"},
    {"CaretSomewhere", "caret middle", "error: caret needs start, end or after \"TEXT\""},
    {"CaretAfterNothing", R"(caret after "")", "error: caret after needs a text that is not empty"},
    {"CaretAfterWord", "caret after Private", "error: missing opening quote before Private"},
    {"PrintNothing", "print", "error: print needs editor or clipboard"},
    {"PrintScreen", "print screen", "error: print needs editor or clipboard"},
    {"SaveNoName", R"(save "")", "error: save needs a file name"},
    {"SaveWord", "save out.pas", "error: missing opening quote before out.pas"},
    {"SaveForcedTwice", R"(save "a" force force)", "error: unexpected \"force\" after the command"},
    {"SaveOtherWord", R"(save "a" now)", "error: unexpected \"now\" after the command"},
};
// Both tables feed the same ParseLine test; the suite prefixes keep their names apart.
INSTANTIATE_TEST_SUITE_P(BadLines, ParseLine, testing::ValuesIn(kBadLines),
                         [](const auto& info) { return std::string(info.param.name); });

// QuotedBatchText and ParseBatchLine must undo each other: quoting a text and reading it back
// gives the same text with no error.
TEST(BatchScript, QuotedTextReadsBackAsTheSameText) {
  const struct {
    QString text;
    const char* quoted;
  } cases[] = {
      {QStringLiteral(""), R"("")"},
      {QStringLiteral("unit1.pas"), R"("unit1.pas")"},
      {QStringLiteral("a\"b\\c\rd\ne\tf"), R"("a\"b\\c\rd\ne\tf")"},
      {QStringLiteral("# é € \u2028"), "\"# é € \u2028\""},
      // Escapes side by side, then a run, an escaped quote and a backslash at the very end.
      {QStringLiteral("\"\"\\\\aaaaaaaaaaaaaaaaaaaa\"b\\"),
       R"("\"\"\\\\aaaaaaaaaaaaaaaaaaaa\"b\\")"},
  };
  for (const auto& c : cases) {
    // Only the quote, backslash, CR, LF and tab are escaped; #, é, € and U+2028 are written as
    // they are, as the fourth row shows.
    const QString quoted = QuotedBatchText(c.text);
    EXPECT_EQ(quoted.toStdString(), c.quoted);
    // Prefixed with "set Default " to make a complete command line for the parser.
    const ParsedBatchLine parsed = ParseBatchLine(QStringLiteral("set Default ") + quoted);
    EXPECT_EQ(parsed.error.toStdString(), "") << c.quoted;
    EXPECT_EQ(parsed.command.text, c.text) << c.quoted;
  }
}

// A quoted text is read sixteen, then eight UTF-16 units at a time up to its next escape or zero
// byte: each must count wherever it stands in a run, at either edge of a block or in the tail.
TEST(BatchScript, QuotedTextEndsItsRunsWhereverTheyStand) {
  const struct {
    std::string written;
    std::string read;  // the character it stands for, or else the fault
  } characters[] = {
      {R"(\")", "\""},
      {R"(\\)", "\\"},
      {R"(\x80)", "\u20AC"},
      {std::string(1, '\0'), "error: a zero byte in quoted text is not a character"},
  };
  constexpr int kLength = 43;  // blocks of eight and of sixteen, and a tail
  for (const auto& c : characters) {
    // The character is placed at the first unit, on and around the 8-, 16- and 32-unit marks, and
    // at each of the three tail units after 40.
    for (const int at : {0, 7, 8, 15, 16, 17, 31, 32, 33, 40, 41, 42}) {
      const std::string before(at, 'a');
      // The read text is always 43 units: at = 7 gives 7 a's, the character, then 35 a's, though
      // an escape makes the written line longer.
      const std::string after(kLength - 1 - at, 'a');
      const std::string line = "set Default \"" + before + c.written + after + "\"";
      // A zero byte fails the whole line, so wherever it stands the expectation is the bare error.
      const std::string expected =
          c.read.starts_with("error: ") ? c.read : "set Default [" + before + c.read + after + "]";
      EXPECT_EQ(Describe(ParseBatchLine(
                    QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())))),
                expected)
          << c.written << " at " << at;
    }
  }
}

// What a message quotes stays one readable line: escaped, and cut after 60 characters without
// splitting a character that takes two UTF-16 units.
TEST(BatchScript, MessagesQuoteTextOnOneShortLine) {
  // Sixty units is the most that is quoted whole; one more unit cuts the text and reports its full
  // length.
  const QString sixty(60, QLatin1Char('a'));
  // One character in two UTF-16 units. After 59 a's its first unit would be the 60th, so the quote
  // stops at 59 rather than split it, and the count reports 63 units: 59 plus two pairs.
  const QString emoji = QStringLiteral("\U0001F600");
  const struct {
    const char* name;
    QString text;
    std::string quoted;
  } cases[] = {
      {"short", QStringLiteral("TGauge"), R"("TGauge")"},
      {"escapes", QStringLiteral("a\"b\\c\nd\x1B[2J\u2028e"), R"("a\"b\\c\nd\x1b[2J\u2028e")"},
      {"sixty", sixty, "\"" + sixty.toStdString() + "\""},
      {"sixty-one", sixty + QLatin1Char('b'), "\"" + sixty.toStdString() + "\"... (61 characters)"},
      {"a pair at the cut", QString(59, QLatin1Char('a')) + emoji + emoji,
       "\"" + std::string(59, 'a') + "\"... (63 characters)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuotedForMessage(c.text).toStdString(), c.quoted) << c.name;
  }
  // OnOneLine escapes CR, LF and DEL in the same notation but adds no quotes.
  EXPECT_EQ(OnOneLine(QStringLiteral("Cannot save a\nb\r\x7F.pas")).toStdString(),
            R"(Cannot save a\nb\r\x7f.pas)");
}

}  // namespace
}  // namespace quorvel
