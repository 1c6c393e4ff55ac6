// SPDX-License-Identifier: MIT
#include "codepage/code_page.h"

#include <gtest/gtest.h>

#include <QString>
#include <string>

namespace quorvel {
namespace {

TEST(CodePage1252, ConvertsBothWays) {
  struct Case {
    const char* name;
    std::string ansi;
    QString unicode;
  };
  const Case cases[] = {
      {"ascii", "   Property Color;\r\n", QStringLiteral("   Property Color;\r\n")},
      {"latin-1 range", "\xE9\xFF\xA0", QString::fromUtf8("\u00E9\u00FF\u00A0")},
      {"euro and quotes", "\x80\x93\x94", QString::fromUtf8("\u20AC\u201C\u201D")},
      {"single guillemets", "\x8B\x9B", QString::fromUtf8("\u2039\u203A")},
      {"unassigned bytes keep their value", "\x81\x8D\x8F\x90\x9D",
       QString::fromUtf8("\u0081\u008D\u008F\u0090\u009D")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnsiToUnicode(c.ansi), c.unicode) << c.name;
    EXPECT_EQ(UnicodeToAnsi(c.unicode), c.ansi) << c.name;
  }
}

TEST(CodePage1252, EveryByteSurvivesARoundTrip) {
  std::string all;
  for (int byte = 1; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  EXPECT_EQ(UnicodeToAnsi(AnsiToUnicode(all)), all);
}

TEST(CodePage1252, ACharacterTheCodePageCannotHoldBecomesAQuestionMark) {
  // One mark per character, also for characters outside the basic plane.
  EXPECT_EQ(UnicodeToAnsi(QString::fromUtf8("a\u65E5\u672Cb\U0001F600c")), "a??b?c");
}

// What the dialog's edits accept, and what keeps a code page unit in the code page when saved.
TEST(CodePage1252, FitsExactlyWhatComesBackUnchanged) {
  struct Case {
    const char* name;
    QString text;
    bool fits;
  };
  const Case cases[] = {
      {"empty", QString(), true},
      {"ascii and a question mark", QStringLiteral("Color?"), true},
      {"latin-1 range", QString::fromUtf8("\u00E9\u00FF\u00A0"), true},
      {"euro and quotes", QString::fromUtf8("\u20AC\u201C\u201D"), true},
      {"an unassigned byte's control", QString::fromUtf8("\u0081"), true},
      {"a control the code page puts elsewhere", QString::fromUtf8("\u0080"), false},
      {"cyrillic", QString::fromUtf8("a\u0426"), false},
      {"a surrogate pair", QString::fromUtf8("\U0001F600"), false},
      {"a lone surrogate", QString(QChar(0xD800)), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitsAnsi(c.text), c.fits) << c.name;
    EXPECT_EQ(AnsiToUnicode(UnicodeToAnsi(c.text)) == c.text, c.fits) << c.name;
  }
}

// The check goes over plain ASCII sixteen UTF-16 units at a time: one other character must count
// wherever it stands, at either edge of a block, in the tail after the last whole block, or as a
// pair cut in two by a block's edge.
TEST(CodePage1252, FitsJudgesEveryCharacterWhereverItStands) {
  const struct {
    const char* name;
    QString character;
    bool fits;
  } characters[] = {
      {"e acute", QString::fromUtf8("\u00E9"), true},
      {"euro", QString::fromUtf8("\u20AC"), true},
      {"a control the code page puts elsewhere", QString::fromUtf8("\u0080"), false},
      {"cyrillic", QString::fromUtf8("\u0426"), false},
      {"a lone low surrogate", QString(QChar(0xDC00)), false},
      {"a surrogate pair", QString::fromUtf8("\U0001F600"), false},
  };
  constexpr qsizetype kLength = 43;  // blocks of eight and of sixteen, and a tail
  for (const auto& c : characters) {
    for (const qsizetype at : {0, 7, 8, 15, 16, 17, 31, 32, 33, 40, 41}) {
      QString text(kLength, QLatin1Char('a'));
      text.replace(at, c.character.size(), c.character);
      ASSERT_EQ(text.size(), kLength);
      EXPECT_EQ(FitsAnsi(text), c.fits) << c.name << " at " << at;
    }
    EXPECT_EQ(FitsAnsi(QString(kLength - 1, QLatin1Char('a')) + c.character), c.fits)
        << c.name << " at the end";
  }
}

}  // namespace
}  // namespace quorvel
