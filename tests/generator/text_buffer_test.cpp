#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "generator.h"
#include "stored_description.h"

namespace {

// The longest possible description: every verb's text arrives whole, piece by piece.
TEST(TextBuffer, TheLongestOutputOfEveryVerbFitsWhole) {
  struct Case {
    const char* verb;
    void (*emit)(const PropertyDescription&);
    std::size_t length;
  };
  const Case cases[] = {
      {"Paste Published", EmitPropertyDeclaration, 7 * 255 + 3},
      {"Paste Private", EmitStorageField, 255},
      {"Paste Protected", EmitAccessDeclarations, 6 * 255 + 16 + 17},
      {"Paste Method(s)", EmitAccessBodies, 9 * 255 + 16 + 17},
  };
  const StoredDescription d = Longest();
  for (const Case& c : cases) {
    EmptyTextBuffer();
    c.emit(d);
    EXPECT_EQ(std::strlen(TextBuffer), c.length) << c.verb;
  }
  // Nine full pieces and two index pieces of 17 are the most any verb can write.
  EXPECT_GE(kTextBufferRoom, 9u * 255 + 2 * 17);
}

TEST(TextBuffer, AppendTextStopsAtTheRoomAndKeepsTheZero) {
  EmptyTextBuffer();
  const ShortText full(std::string(255, 'x'));
  for (int i = 0; i < 20; ++i) AppendText(full);
  EXPECT_EQ(std::strlen(TextBuffer), kTextBufferRoom);
  EXPECT_EQ(TextBuffer[kTextBufferRoom], '\0');
  AppendText(ShortText("more"));
  EXPECT_EQ(std::strlen(TextBuffer), kTextBufferRoom);
}

// The buffer's text ends at its first zero byte: a zero inside a piece ends the text there, and
// the next piece is appended from that point.
TEST(TextBuffer, AZeroInsideAPieceEndsTheText) {
  EmptyTextBuffer();
  AppendText(ShortText(std::string_view("ab\0cd", 5)));
  EXPECT_STREQ(TextBuffer, "ab");
  AppendText(ShortText("ef"));
  EXPECT_STREQ(TextBuffer, "abef");
}

TEST(TextBuffer, EmptyingSetsTheFirstByteOnly) {
  EmptyTextBuffer();
  AppendText(ShortText("abc"));
  EXPECT_FALSE(TextBufferEmpty());
  EmptyTextBuffer();
  EXPECT_TRUE(TextBufferEmpty());
  AppendText(ShortText("de"));
  EXPECT_STREQ(TextBuffer, "de");
}

}  // namespace
