// SPDX-License-Identifier: MIT
// The Debian changelog is written by hand, one entry per release; its newest entry must be the
// project's version, or the package would describe an older release than it holds.
#include <gtest/gtest.h>

#include <QFile>
#include <string>

#include "sdk/version.h"

namespace quorvel {
namespace {

TEST(Changelog, NewestEntryIsTheProjectVersion) {
  QFile changelog(QStringLiteral(QUORVEL_SOURCE_DIR "/packaging/changelog"));
  ASSERT_TRUE(changelog.open(QIODevice::ReadOnly));
  const std::string first_line = changelog.readLine().toStdString();
  const std::string entry = "quorvel (" QUORVEL_VERSION ") ";
  EXPECT_EQ(first_line.substr(0, entry.size()), entry) << first_line;
}

}  // namespace
}  // namespace quorvel
