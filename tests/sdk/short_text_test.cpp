// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "sdk/addin_interface.h"

// With Length at offset 1 byte before Chars, 256 bytes leave one length byte and room for 255
// characters.
static_assert(sizeof(ShortText) == 256);
static_assert(std::is_trivially_copyable_v<ShortText>);
// Standard layout is what makes the offsetof checks below well defined.
static_assert(std::is_standard_layout_v<ShortText>);
static_assert(offsetof(ShortText, Length) == 0 && offsetof(ShortText, Chars) == 1);

TEST(ShortText, AssigningKeepsTheFirst255Characters) {
  struct Case {
    std::size_t length;
    std::size_t kept;
  };
  // The cases straddle the limit: 255 is kept whole, while 256 and 1000 are both cut to 255.
  for (const Case c :
       {Case{0, 0}, Case{1, 1}, Case{254, 254}, Case{255, 255}, Case{256, 255}, Case{1000, 255}}) {
    const std::string text(c.length, 'x');
    const ShortText assigned(text);
    EXPECT_EQ(assigned.Length, c.kept) << "length " << c.length;
    EXPECT_EQ(assigned.View(), text.substr(0, c.kept));
  }
}

TEST(ShortText, JoiningKeepsTheFirst255CharactersOfTheResult) {
  ShortText joined(std::string(250, 'a'));
  // 250 plus 7 would be 257, so only "bcdef" fits to reach 255.
  joined += "bcdefgh";
  EXPECT_EQ(joined.View(), std::string(250, 'a') + "bcdef");
  joined += "more";
  EXPECT_EQ(joined.Length, 255);
  ShortText line("   F");
  for (const char* part : {"Color", " : ", "TColor", ";\r\n"}) line += part;
  EXPECT_EQ(line, "   FColor : TColor;\r\n");
}

TEST(ShortText, CarriesAnyByteIncludingZeroAndHighBytes) {
  // The explicit length 3 keeps the leading zero byte from ending the string.
  const std::string bytes("\0\x80\xff", 3);
  const ShortText text(bytes);
  EXPECT_EQ(text.Length, 3);
  EXPECT_EQ(text.View(), bytes);
}

TEST(TInterface, BaseQueryIsZeroAndDisposeFreesThePlainObject) {
  TInterface* host = new TInterface();
  EXPECT_EQ(host->BaseQuery(), 0);
  host->Dispose();  // LeakSanitizer would report the object otherwise
}
