// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "host/editor/pascal_syntax_p.h"

namespace quorvel {
namespace {

// The line with each span bracketed by its kind: K[keyword] C[comment] S[string] N[number].
std::string Marked(const QString& line, const PascalLine& scanned) {
  // Marked rebuilds the line by copying the unmarked text between spans and wrapping each span in
  // its kind letter, so it needs the spans in order and not overlapping. For "x { y End } z" with
  // one comment span at start 2, length 9, it gives "x " + "C[{ y End }]" + " z".
  QString marked;
  qsizetype at = 0;
  for (const PascalSpan& span : scanned.spans) {
    // Any token that is not a comment, string or number is shown as K, so the expected strings
    // only tell those four groups apart.
    const char* kind = "K";
    if (span.token == PascalToken::Comment) kind = "C";
    if (span.token == PascalToken::String) kind = "S";
    if (span.token == PascalToken::Number) kind = "N";
    marked += line.mid(at, span.start - at) + QLatin1String(kind) + QLatin1Char('[') +
              line.mid(span.start, span.length) + QLatin1Char(']');
    // at moves to the end of the span, so the next slice starts with the text that follows it.
    at = span.start + span.length;
  }
  // The tail after the last span is added unchanged; a line with no spans comes back exactly as
  // written, as the non-ASCII and identifier cases expect.
  return (marked + line.mid(at)).toStdString();
}

// start is the state a line begins in, carried over from the line above; end is the state the next
// line should begin in, so comments that cross lines can be checked one line at a time.
struct SyntaxCase {
  const char* name;
  PascalState start;
  const char* line;
  const char* marked;
  PascalState end;
};

class ScanLine : public testing::TestWithParam<SyntaxCase> {};

TEST_P(ScanLine, MarksKeywordsCommentsStringsAndNumbers) {
  const SyntaxCase& c = GetParam();
  const QString line = QString::fromUtf8(c.line);
  const PascalLine scanned = ScanPascalLine(line, c.start);
  EXPECT_EQ(Marked(line, scanned), c.marked);
  EXPECT_EQ(scanned.end_state, c.end);
  // PascalEndState must give the same end state as the full scan, so it can work out the state of
  // the lines above without building their spans.
  EXPECT_EQ(PascalEndState(line, c.start), c.end);
}

constexpr PascalState kCode = PascalState::Code;
constexpr PascalState kBrace = PascalState::BraceComment;
constexpr PascalState kParen = PascalState::ParenComment;

const SyntaxCase kLines[] = {
    {"KeywordsInAnyCase", kCode, "BEGIN begin Begin bEgIn", "K[BEGIN] K[begin] K[Begin] K[bEgIn]",
     kCode},
    {"LongestKeywordsAndLongerWords", kCode, "IMPLEMENTATION Initialization Implementations",
     "K[IMPLEMENTATION] K[Initialization] Implementations", kCode},
    {"NonAsciiLettersMakeNoKeyword", kCode, "Begïn Énd _end", "Begïn Énd _end", kCode},
    {"KeywordInsideAnIdentifier", kCode, "EndPoint := Beginning;", "EndPoint := Beginning;", kCode},
    {"GeneratedDeclaration", kCode, "   Property Color : TColor Read FColor Write SetColor;",
     "   K[Property] Color : TColor K[Read] FColor K[Write] SetColor;", kCode},
    {"BraceComment", kCode, "x { y End } z", "x C[{ y End }] z", kCode},
    {"BraceCommentOpensAcrossLines", kCode, "x { y", "x C[{ y]", kBrace},
    {"BraceCommentCloses", kBrace, "still } End", "C[still }] K[End]", kCode},
    {"BraceCommentSpansAWholeLine", kBrace, "Begin End", "C[Begin End]", kBrace},
    {"ParenComment", kCode, "(* a } b *) Do", "C[(* a } b *)] K[Do]", kCode},
    {"ParenCommentOpensAcrossLines", kCode, "Then (* a", "K[Then] C[(* a]", kParen},
    {"ParenCommentIgnoresBraces", kParen, "} still *) If", "C[} still *)] K[If]", kCode},
    {"LineComment", kCode, "Var // Begin { 'x'", "K[Var] C[// Begin { 'x']", kCode},
    {"Directive", kCode, "{$R *.RES}", "C[{$R *.RES}]", kCode},
    {"String", kCode, "s := 'It''s {not} a comment';", "s := S['It''s {not} a comment'];", kCode},
    {"UnclosedStringEndsWithTheLine", kCode, "s := 'abc { x", "s := S['abc { x]", kCode},
    {"CharacterCodes", kCode, "s := #13#10'x'#$0A;", "s := S[#13#10'x'#$0A];", kCode},
    {"Numbers", kCode, "x := $FF + 10 + 3.14 + 1E6;", "x := N[$FF] + N[10] + N[3.14] + N[1E6];",
     kCode},
    {"Range", kCode, "Array[1..10] Of", "K[Array][N[1]..N[10]] K[Of]", kCode},
};
// Each case's name becomes its test name, so the names have to be unique and made only of letters,
// digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Lines, ScanLine, testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel
