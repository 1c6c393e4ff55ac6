// SPDX-License-Identifier: MIT
// The manual page against what `quorvel-host --help` prints: the same options, every script
// command and exit status, and a page that renders without a warning. A change to --help fails
// here until the page follows.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStandardPaths>
#include <set>
#include <string>

#include "tests/finished_command.h"

namespace quorvel {
namespace {

const QString kPage = QStringLiteral(QUORVEL_PACKAGING_BINARY_DIR "/quorvel-host.1");

using Names = std::set<std::string>;

// All captures of pattern's group 1 in text, each split at ", " ("-h, --help" gives two).
Names Captured(const QString& text, const QString& pattern) {
  Names names;
  const QRegularExpression expression(pattern, QRegularExpression::MultilineOption);
  for (const auto& match : expression.globalMatch(text)) {
    for (const QString& name : match.captured(1).split(QStringLiteral(", "))) {
      names.insert(name.toStdString());
    }
  }
  return names;
}

// The lines from the one that starts with heading up to the next unindented line.
QString Section(const QString& text, const QString& heading) {
  const QRegularExpression expression(QStringLiteral("^") + QRegularExpression::escape(heading) +
                                          QStringLiteral("[^\\n]*\\n((?:[ \\t]+[^\\n]*\\n|\\n)*)"),
                                      QRegularExpression::MultilineOption);
  return expression.match(text).captured(1);
}

std::string Listed(const Names& names) {
  std::string list;
  for (const std::string& name : names) list += " " + name;
  return list;
}

class ManualPage : public testing::Test {
 protected:
  void SetUp() override {
    groff_ = QStandardPaths::findExecutable(QStringLiteral("groff"));
    if (groff_.isEmpty()) GTEST_SKIP() << "needs groff (Debian groff-base)";
    const FinishedCommand help = RunCommand(QStringLiteral(QUORVEL_HOST_PATH), {"--help"});
    ASSERT_TRUE(help.Succeeded()) << help.err;
    help_ = QString::fromStdString(help.out);
    // Plain ASCII: no overstrike for bold, and "\-" comes out as the "-" a user types.
    const FinishedCommand page = RunCommand(
        groff_,
        {QStringLiteral("-man"), QStringLiteral("-Tascii"), QStringLiteral("-P-cbou"), kPage});
    ASSERT_TRUE(page.Succeeded()) << page.err;
    page_ = QString::fromStdString(page.out);
  }

  QString groff_;
  QString help_;
  QString page_;
};

// An option of --help is a line that starts with two blanks and a dash; one of the page is a tag
// of its OPTIONS section.
TEST_F(ManualPage, ListsExactlyTheOptionsOfHelp) {
  const Names in_help = Captured(help_, QStringLiteral("^  (-[^\\s,]+(?:, -[^\\s,]+)*)"));
  const Names in_page = Captured(Section(page_, QStringLiteral("OPTIONS")),
                                 QStringLiteral("^ {7}(-[^\\s,]+(?:, -[^\\s,]+)*)"));
  ASSERT_FALSE(in_help.empty()) << help_.toStdString();
  EXPECT_EQ(Listed(in_page), Listed(in_help));
}

// A command of --help is a line of its script section that starts with two blanks and lower-case
// words ("caret after \"TEXT\"" gives "caret after"); the page must have each as a tag.
TEST_F(ManualPage, DescribesEveryScriptCommandOfHelp) {
  const QString script_help = help_.mid(help_.indexOf(QStringLiteral("Script lines")));
  const Names in_help = Captured(script_help, QStringLiteral("^  ([a-z]+(?: [a-z]+)*)"));
  const QString commands = Section(page_, QStringLiteral("BATCH SCRIPTS"));
  ASSERT_GE(in_help.size(), 2u) << help_.toStdString();
  for (const std::string& command : in_help) {
    const QRegularExpression tag(QStringLiteral("^ {7}") +
                                     QRegularExpression::escape(QString::fromStdString(command)) +
                                     QStringLiteral("(?: |$)"),
                                 QRegularExpression::MultilineOption);
    EXPECT_TRUE(tag.match(commands).hasMatch()) << "the page does not describe: " << command;
  }
}

TEST_F(ManualPage, GivesTheExitStatusesOfHelp) {
  const QString statuses = help_.mid(help_.indexOf(QStringLiteral("Exit status:")));
  const Names in_help = Captured(statuses.left(statuses.indexOf(QStringLiteral("\n\n"))),
                                 QStringLiteral("(?:: |; )(\\d+) "));
  const Names in_page =
      Captured(Section(page_, QStringLiteral("EXIT STATUS")), QStringLiteral("^ {7}(\\d+)\\b"));
  ASSERT_FALSE(in_help.empty()) << help_.toStdString();
  EXPECT_EQ(Listed(in_page), Listed(in_help));
}

TEST_F(ManualPage, RendersWithoutWarnings) {
  const FinishedCommand render =
      RunCommand(groff_, {QStringLiteral("-man"), QStringLiteral("-Tutf8"), QStringLiteral("-ww"),
                          QStringLiteral("-z"), kPage});
  EXPECT_TRUE(render.Succeeded());
  EXPECT_EQ(render.err, "");
}

}  // namespace
}  // namespace quorvel
