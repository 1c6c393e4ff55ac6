// SPDX-License-Identifier: MIT
// File names carried as text and back to their very bytes.
#include "host/files/file_name.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(FileName, EveryNameComesBackAsItsBytes) {
  const struct {
    QByteArray bytes;
    const char* shown;  // UTF-8
  } cases[] = {
      {"unit.pas", "unit.pas"},
      {"Gr\xC3\xB6\xC3\x9F"
       "e.pas",
       "Gr\xC3\xB6\xC3\x9F"
       "e.pas"},
      {"ghost\xFF.pas", "ghost\xEF\xBF\xBD.pas"},
      {"ghost\xEF\xBF\xBD.pas", "ghost\xEF\xBF\xBD.pas"},
      {"caf\xE9.pas", "caf\xEF\xBF\xBD.pas"},                            // code page 1252
      {"cut\xE2\x82.pas", "cut\xEF\xBF\xBD\xEF\xBF\xBD.pas"},            // a sequence cut short
      {"\xED\xB3\xBF.pas", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.pas"},  // an encoded surrogate
      {"\x80\xF0\x9F\x98\x80", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    const QString name = FileNameFromBytes(c.bytes);
    EXPECT_EQ(FileNameBytes(name), c.bytes) << c.shown;
    EXPECT_EQ(ShownFileName(name).toStdString(), c.shown);
  }
}

}  // namespace
}  // namespace quorvel
