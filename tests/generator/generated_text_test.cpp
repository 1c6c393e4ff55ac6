// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "generator/generator.h"
#include "tests/stored_description.h"

namespace quorvel {
namespace {

// Wraps a view in a ShortText so rows stay short; a view built with an explicit length carries its
// zero bytes in.
ShortText Short(std::string_view text) {
  return ShortText(text);
}

// A short text whose unused characters are all zero bytes, as a value-initialised one has them.
ShortText ZeroPadded(std::string_view text) {
  ShortText padded{};
  // Clearing Chars byte by byte leaves no doubt about the unused characters, so the row checks
  // that zeros past the length are not read as part of the text.
  std::memset(padded.Chars, 0, sizeof padded.Chars);
  padded += text;
  return padded;
}

// A row: calls made on a fresh GeneratedText and the whole text expected afterwards. Each
// AppendText call is one piece, cut at 255 and ended early by a zero byte.
struct AppendCase {
  const char* name;
  void (*append)(GeneratedText& text);
  std::string expected;
};

const std::string k250(250, 'a');
const std::string k40(40, 'b');

const AppendCase kAppendCases[] = {
    {"LiteralsAndShortTextsJoinInOrder",
     [](GeneratedText& t) {
       t.AppendText("   F", Short("Color"), " : ", Short("TColor"), ";\r\n");
     },
     "   FColor : TColor;\r\n"},
    {"EmptyShortTextsAddNothing",
     [](GeneratedText& t) { t.AppendText("<", Short(""), ShortText(), ">"); }, "<>"},
    {"UnusedCharactersThatAreZeroDoNotCount",
     [](GeneratedText& t) {
       t.AppendText("<", ZeroPadded("abc"), ">");
       t.AppendText(ZeroPadded(k40), "!");
     },
     "<abc>" + k40 + "!"},
    {"APieceIsCutAt255",
     [](GeneratedText& t) {
       // 250 + 7 = 257, so the piece keeps only "bcdef".
       t.AppendText(Short(k250), "bcdefgh");
       // "|" makes 251, so four characters of "ijklmnop" fit and "q" is dropped.
       t.AppendText("|", Short(k250), Short("ijklmnop"), "q");
     },
     k250 + "bcdef" + "|" + k250 + "ijkl"},
    {"ACutLiteralDropsTheRestOfThePiece",
     [](GeneratedText& t) { t.AppendText(Short(k250), "   F", "xyz"); }, k250 + "   F" + "x"},
    {"AZeroInAShortTextEndsThePieceThere",
     [](GeneratedText& t) {
       t.AppendText("<", Short(std::string_view("ab\0cd", 5)), ">");
       t.AppendText("ef");
     },
     "<abef"},
    {"AZeroFirstOrLastInAShortText",
     [](GeneratedText& t) {
       // Piece by piece: "1", then a leading zero ends the piece and drops "2"; "3x", then a
       // trailing zero drops "4"; "5"; "6". Together they give "13x56".
       t.AppendText("1", Short(std::string_view("\0x", 2)), "2");
       t.AppendText("3", Short(std::string_view("x\0", 2)), "4");
       t.AppendText("5", Short(std::string_view("\0", 1)));
       t.AppendText("6");
     },
     "13x56"},
    {"AZeroInALongTextEndsThePieceThere",
     [](GeneratedText& t) {
       t.AppendText("<", Short(k40 + std::string(1, '\0') + k40), ">");
       t.AppendText("|");
     },
     "<" + k40 + "|"},
    {"AZeroInTheSecondTextOfAPiece",
     [](GeneratedText& t) {
       // "ab" and "cd" are kept, the zero ends the piece so "gh" is lost, and the next call goes
       // on after "abcd".
       t.AppendText(Short("ab"), Short(std::string_view("cd\0ef", 5)), Short("gh"));
       t.AppendText(Short("ij"));
     },
     "abcdij"},
    {"AZeroPastTheCutDoesNothing",
     [](GeneratedText& t) {
       // The cut at 255 comes before the zero, so the zero and "gh" are dropped by length alone.
       t.AppendText(Short(k250), Short(std::string_view("bcdef\0gh", 8)));
       t.AppendText("|");
     },
     k250 + "bcdef|"},
    {"ATextFullOfZerosAddsNothing",
     [](GeneratedText& t) { t.AppendText("<", Short(std::string(255, '\0')), ">", "x"); }, "<"},
};

class AppendText : public testing::TestWithParam<AppendCase> {};

TEST_P(AppendText, JoinsOnePieceAtTheZero) {
  GeneratedText text;
  GetParam().append(text);
  EXPECT_EQ(std::string(text.Text()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Pieces, AppendText, testing::ValuesIn(kAppendCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Short texts are copied in blocks whose size depends on their length: every length, with no
// zero byte and with one at the start, in the middle and at the end, after one character.
TEST(GeneratedText, EveryLengthAndZeroPositionOfAShortText) {
  for (std::size_t length = 1; length <= 255; ++length) {
    std::string typed;
    for (std::size_t i = 0; i < length; ++i) typed += static_cast<char>('A' + i % 26);
    // Positions: none (length itself), first, middle and last; for length 1 the last three all
    // fall at 0.
    for (const std::size_t zero : {length, std::size_t{0}, length / 2, length - 1}) {
      std::string value = typed;
      if (zero < length) value[zero] = '\0';
      GeneratedText text;
      text.AppendText("<", Short(value), ">");
      text.AppendText("|");
      // The expected text is built the same way: the piece is cut at 255, then at its first zero.
      // For example, length 255 with no zero gives 257 characters, so ">" is dropped.
      std::string piece = ("<" + value + ">").substr(0, 255);
      piece.resize(std::min(piece.size(), piece.find('\0')));
      ASSERT_EQ(std::string(text.Text()), piece + "|")
          << "length " << length << ", zero at " << zero;
    }
  }
}

TEST(GeneratedText, StopsAtTheRoomAndKeepsTheZero) {
  // 2329 is nine full pieces plus two 17-character pieces: 9 × 255 + 2 × 17.
  EXPECT_EQ(GeneratedText::kRoom, 2329u);
  GeneratedText text;
  const ShortText full(std::string(255, 'x'));
  for (int i = 0; i < 9; ++i) text.AppendText(full);
  text.AppendText("(Index : Integer)", "; ");
  EXPECT_EQ(std::strlen(text.Text()), 9u * 255 + 19);
  // 2314 characters used leaves 15, exactly "Index : Integer", so "; " is dropped.
  text.AppendText("Index : Integer; ");
  EXPECT_EQ(std::string(text.Text()),
            std::string(9 * 255, 'x') + "(Index : Integer); Index : Integer");
  // The text is already at kRoom; further pieces add nothing and the length stays there.
  text.AppendText(full);
  text.AppendText("more");
  EXPECT_EQ(std::strlen(text.Text()), GeneratedText::kRoom);
}

TEST(GeneratedText, EmptyingStartsAgainFromTheFirstByte) {
  GeneratedText text;
  EXPECT_TRUE(text.IsEmpty());
  text.AppendText("abc");
  EXPECT_FALSE(text.IsEmpty());
  text.Empty();
  EXPECT_TRUE(text.IsEmpty());
  text.AppendText("de");
  EXPECT_STREQ(text.Text(), "de");
  // A piece of nothing but a zero leaves the text empty.
  text.Empty();
  // A leading zero ends the piece before any character, so IsEmpty stays true.
  text.AppendText(Short(std::string_view("\0abc", 4)));
  EXPECT_TRUE(text.IsEmpty());
}

// The longest possible description: every verb's text arrives whole, piece by piece.
TEST(GeneratedText, TheLongestOutputOfEveryVerbFitsWhole) {
  struct Case {
    const char* verb;
    TextTemplate text_template;
    std::size_t length;
  };
  const Case cases[] = {
      {"Paste Published", EmitPropertyDeclaration, 7 * 255 + 3},
      {"Paste Private", EmitStorageField, 255},
      {"Paste Protected", EmitAccessDeclarations, 6 * 255 + 16 + 17},
      {"Paste Method(s)", EmitAccessBodies, 9 * 255 + 16 + 17},
  };
  // Longest() gives the longest possible description, and Value() yields the PropertyDescription
  // the templates take.
  const PropertyDescription d = Longest().Value();
  for (const Case& c : cases) {
    GeneratedText text;
    // Each verb writes into its own fresh GeneratedText, so lengths do not add up across cases.
    c.text_template(d, text);
    EXPECT_EQ(std::strlen(text.Text()), c.length) << c.verb;
  }
}

}  // namespace
}  // namespace quorvel
