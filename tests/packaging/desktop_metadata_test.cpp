// SPDX-License-Identifier: MIT
// The menu entry and the AppStream metadata, checked by the validators the desktops' own tools
// use. The metadata is checked as installed by default (no screenshots: they need a web address)
// and with the screenshots a published docs/ folder gives it.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <string>

#include "tests/finished_command.h"

namespace quorvel {
namespace {

struct ValidatorCase {
  const char* name;
  const char* tool;
  QStringList arguments;
};

class DesktopMetadata : public testing::TestWithParam<ValidatorCase> {};

TEST_P(DesktopMetadata, ValidatesWithoutErrorsOrWarnings) {
  const ValidatorCase& c = GetParam();
  const QString tool = QStandardPaths::findExecutable(QString::fromLatin1(c.tool));
  if (tool.isEmpty()) {
    GTEST_SKIP() << "needs " << c.tool
                 << " (Debian desktop-file-utils, appstream; scripts/install-deps.sh)";
  }
  const FinishedCommand check = RunCommand(tool, c.arguments);
  EXPECT_TRUE(check.Succeeded()) << check.out << check.err;
  // desktop-file-validate says nothing when all is well; appstreamcli prints one line of success.
  for (const char* fault : {"error", "warning", "E:", "W:"}) {
    EXPECT_EQ(check.out.find(fault), std::string::npos) << check.out;
    EXPECT_EQ(check.err.find(fault), std::string::npos) << check.err;
  }
}

const ValidatorCase kValidators[] = {
    {"DesktopEntry",
     "desktop-file-validate",
     {QStringLiteral(QUORVEL_SOURCE_DIR "/packaging/org.quorvel.QuorvelHost.desktop")}},
    // No network: the screenshots' addresses are not fetched.
    {"Metainfo",
     "appstreamcli",
     {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--explain"),
      QStringLiteral(QUORVEL_PACKAGING_BINARY_DIR "/org.quorvel.QuorvelHost.metainfo.xml")}},
    {"MetainfoWithScreenshots",
     "appstreamcli",
     {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--explain"),
      QStringLiteral(QUORVEL_SCREENSHOT_METAINFO)}},
};
INSTANTIATE_TEST_SUITE_P(Files, DesktopMetadata, testing::ValuesIn(kValidators),
                         [](const auto& info) { return std::string(info.param.name); });

// Each screenshot named is one of docs/, at the published address.
TEST(Metainfo, NamesTheScreenshotsOfDocsAtTheirAddress) {
  QFile metainfo(QStringLiteral(QUORVEL_SCREENSHOT_METAINFO));
  ASSERT_TRUE(metainfo.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(metainfo.readAll());
  const QRegularExpression image(QStringLiteral("<image>([^<]*)</image>"));
  QStringList images;
  for (const auto& match : image.globalMatch(text)) images << match.captured(1);
  EXPECT_EQ(images.join(QLatin1Char(' ')).toStdString(),
            "https://example.org/quorvel/docs/editor-menu.png "
            "https://example.org/quorvel/docs/editor-find.png "
            "https://example.org/quorvel/docs/editor-dialog.png");
  for (const QString& address : images) {
    const QString name = address.section(QLatin1Char('/'), -1);
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral(QUORVEL_SOURCE_DIR "/docs/") + name))
        << name.toStdString();
  }
}

}  // namespace
}  // namespace quorvel
