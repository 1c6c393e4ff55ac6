// SPDX-License-Identifier: MIT
#include "host/files/source_file.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

QByteArray Bytes(const std::string& text) {
  // The explicit length keeps embedded zero bytes, which a plain char pointer would cut at the
  // first zero.
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// A literal with its zero bytes, without the one that ends it.
template <std::size_t N>
std::string Literal(const char (&text)[N]) {
  // N counts the terminating zero. For example, "a\0b\r\n" has N of 6 and gives 5 bytes.
  return std::string(text, N - 1);
}

// Every unit as it is: QString::fromStdU16String would take a leading U+FEFF for a byte order
// mark and drop it.
QString Utf16(const std::u16string& text) {
  // The size is in UTF-16 units, so a character outside the BMP counts as two.
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

// The lines that end otherwise, as "line:END" pairs: "1:LF 3:CR".
std::string Others(const std::vector<OtherLineEnd>& others) {
  std::string text;
  for (const OtherLineEnd& other : others) {
    if (!text.empty()) text += ' ';
    // Line numbers count from 0, as in "0:CR" for the first line's end.
    text += std::to_string(other.line) + ":" + LineEndName(other.end).toStdString();
  }
  return text;
}

// file holds the bytes on disk. text is the expected decoding, line_ends the name of the main
// style, others the exceptions as Others writes them, and encoding the name of the encoding with
// its BOM.
struct DecodeCase {
  const char* name;
  std::string file;
  std::u16string text;  // line breaks "\n"
  const char* line_ends;
  const char* others;
  const char* encoding;
};

class SourceFileText : public testing::TestWithParam<DecodeCase> {};

// Decoding and then encoding must give back exactly the file's bytes, whatever its encoding or
// line ends.
TEST_P(SourceFileText, DecodesAndWritesBackTheSameBytes) {
  const DecodeCase& c = GetParam();
  SourceText source;
  QString reason;
  ASSERT_TRUE(DecodeSource(Bytes(c.file), source, reason)) << reason.toStdString();
  EXPECT_EQ(source.text, Utf16(c.text));
  // The second argument is true when any line ends otherwise, and that turns "LF" into "mixed
  // (mostly LF)".
  EXPECT_EQ(LineEndsName(source.line_end, !source.other_line_ends.empty()).toStdString(),
            c.line_ends);
  EXPECT_EQ(Others(source.other_line_ends), c.others);
  EXPECT_EQ(EncodingName(source.encoding, source.bom).toStdString(), c.encoding);
  EXPECT_EQ(EncodeSource(source).toStdString(), c.file);
}

const DecodeCase kFiles[] = {
    {"CrLf", "Unit A;\r\nEnd.\r\n", u"Unit A;\nEnd.\n", "CR LF", "", "UTF-8"},
    {"Lf", "Unit A;\nEnd.\n", u"Unit A;\nEnd.\n", "LF", "", "UTF-8"},
    {"Cr", "Unit A;\rEnd.\r", u"Unit A;\nEnd.\n", "CR", "", "UTF-8"},
    {"EmptyIsCrLf", "", u"", "CR LF", "", "UTF-8"},
    {"NoLineEndIsCrLf", "End.", u"End.", "CR LF", "", "UTF-8"},
    {"NoFinalLineEnd", "a\nb", u"a\nb", "LF", "", "UTF-8"},
    {"MostlyLf", "a\nb\nc\r\n", u"a\nb\nc\n", "mixed (mostly LF)", "2:CR LF", "UTF-8"},
    {"TieGoesToCrLf", "a\r\nb\n", u"a\nb\n", "mixed (mostly CR LF)", "1:LF", "UTF-8"},
    {"EveryStyleInOneFile", "a\r\nb\nc\rd\r\n\n", u"a\nb\nc\nd\n\n", "mixed (mostly CR LF)",
     "1:LF 2:CR 4:LF", "UTF-8"},
    {"LoneCrInAStringOfACrLfFile", "x := 'a\rb';\r\ny;\r\n", u"x := 'a\nb';\ny;\n",
     "mixed (mostly CR LF)", "0:CR", "UTF-8"},
    {"CrCrLfIsTwoLines", "a\r\r\n", u"a\n\n", "mixed (mostly CR LF)", "0:CR", "UTF-8"},
    {"Utf8",
     "{ Gr\xC3\xB6\xC3\x9F"
     "e }\n",
     u"{ Größe }\n", "LF", "", "UTF-8"},
    {"Emoji", "{ \xF0\x9F\x98\x80 }\r\n", u"{ \U0001F600 }\n", "CR LF", "", "UTF-8"},
    {"Utf8WithBom", "\xEF\xBB\xBF{ \xC3\xA9 }\r\n", u"{ é }\n", "CR LF", "", "UTF-8 with BOM"},
    {"SecondBomIsAcharacter",
     "\xEF\xBB\xBF\xEF\xBB\xBF"
     "ab",
     u"\uFEFFab", "CR LF", "", "UTF-8 with BOM"},
    // Regression: the BOM was left in the text when code page 1252 followed it.
    {"BomThenInvalidUtf8", "\xEF\xBB\xBF\xE9t\xE9\r\n", u"été\n", "CR LF", "",
     "Windows-1252 with BOM"},
    {"CodePage1252", "{ caf\xE9 \x80 }\r\n", u"{ café € }\n", "CR LF", "", "Windows-1252"},
    {"Utf8CutShort", "a\xC3", u"aÃ", "CR LF", "", "Windows-1252"},
    {"EncodedSurrogateIsNotUtf8", "\xED\xA0\x80", u"í\u00A0€", "CR LF", "", "Windows-1252"},
    {"OverlongIsNotUtf8", "\xC0\xAF", u"À¯", "CR LF", "", "Windows-1252"},
    {"NoncharactersAreUtf8", "\xEF\xBF\xBE\xEF\xB7\x90", u"\uFFFE\uFDD0", "CR LF", "", "UTF-8"},
    {"ZeroBytes", Literal("a\0b\r\n"), std::u16string(u"a\0b\n", 4), "CR LF", "", "UTF-8"},
    {"CharactersTheWidgetMakesStructureOf",
     "a\xE2\x80\xA8"
     "b\xE2\x80\xA9"
     "c\xEF\xB7\x90\xEF\xB7\x91\n",
     u"a\u2028b\u2029c\uFDD0\uFDD1\n", "LF", "", "UTF-8"},
    {"Utf16Le",
     Literal("\xFF\xFE"
             "a\0\r\0\n\0\xE9\0\r\0\n\0"),
     u"a\né\n", "CR LF", "", "UTF-16 LE with BOM"},
    {"Utf16Be", Literal("\xFE\xFF\0a\0\n\0\r\xD8\x3D\xDE\x00"), u"a\n\n\U0001F600",
     "mixed (mostly LF)", "1:CR", "UTF-16 BE with BOM"},
    // 0x0A bytes inside other characters are not line breaks: U+010A, U+0A00.
    {"Utf16UnitsHoldingTheByte0A", Literal("\xFF\xFE\x0A\x01\x00\x0A\n\0"), u"\u010A\u0A00\n", "LF",
     "", "UTF-16 LE with BOM"},
};
// Each instance is named by its case's name field, so a failure names the file kind.
INSTANTIATE_TEST_SUITE_P(Files, SourceFileText, testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// All 256 byte values appear, with and without a UTF-8 BOM and twice over. Each file must come
// back byte for byte, its 0x0A and 0x0D bytes included.
TEST(SourceFile, EveryByteValueComesBack) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  for (const std::string& file : {all, "\xEF\xBB\xBF" + all, all + all}) {
    SourceText source;
    QString reason;
    ASSERT_TRUE(DecodeSource(Bytes(file), source, reason));
    EXPECT_EQ(EncodeSource(source), Bytes(file));
  }
}

// After the BOM, "a\0" is one unit and "b" is a lone byte, so decoding is refused instead of
// dropping that byte.
TEST(SourceFile, RefusesWhatCannotComeBack) {
  SourceText source;
  QString reason;
  EXPECT_FALSE(DecodeSource(Bytes(Literal("\xFF\xFE"
                                          "a\0b")),
                            source, reason));
  EXPECT_EQ(reason.toStdString(), "it starts as UTF-16 but ends in half a character");
}

TEST(SourceFile, AddedLinesTakeTheMainStyle) {
  SourceText source;
  source.text = QStringLiteral("a\nb\nc\nd");
  source.line_end = LineEnd::Lf;
  source.other_line_ends = {{0, LineEnd::CrLf}, {2, LineEnd::Cr}};
  source.encoding = SourceEncoding::Utf16Le;
  source.bom = true;
  EXPECT_EQ(EncodeSource(source), QByteArray("\xFF\xFE"
                                             "a\0\r\0\n\0b\0\n\0c\0\r\0d\0",
                                             18));
  // bom stays true, so the UTF-8 BOM comes first, and the text follows as Windows-1252 bytes. The
  // empty last line has no end.
  source.encoding = SourceEncoding::Windows1252;
  source.text = QStringLiteral("é\n€\n\n");
  EXPECT_EQ(EncodeSource(source), QByteArray("\xEF\xBB\xBF\xE9\r\n\x80\n\r"));
}

TEST(SourceFile, LineEndsPastTheTextOrOutOfOrderAreIgnored) {
  SourceText source;
  source.text = QStringLiteral("a\nb\nc");
  source.line_end = LineEnd::Lf;
  source.other_line_ends = {
      {1, LineEnd::Cr}, {1, LineEnd::CrLf}, {0, LineEnd::Cr}, {7, LineEnd::Cr}};
  EXPECT_EQ(EncodeSource(source), QByteArray("a\nb\rc"));
}

}  // namespace
}  // namespace quorvel
