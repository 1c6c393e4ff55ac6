// SPDX-License-Identifier: MIT
// The desktop clipboard is real: on an X server, another program reads what a verb pasted.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <string>

#include "tests/desktop_session.h"

namespace quorvel {
namespace {

TEST(XClipboard, AnotherProgramReadsThePastedTextWhileTheHostRuns) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
  if (xvfb.isEmpty() || xclip.isEmpty()) {
    GTEST_SKIP() << "needs Xvfb and xclip (Debian xvfb, xclip; scripts/install-deps.sh)";
  }
  XServer server(xvfb);
  ASSERT_FALSE(server.Display().isEmpty()) << "Xvfb did not start";

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QFile script(folder.filePath(QStringLiteral("script.txt")));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write(
      "set PropertyName \"Color\"\n"
      "set DataType \"TColor\"\n"
      "check WriteMethod\n"
      "verb 0\n"
      "verb 2\n"
      "print clipboard\n"
      "pause\n"
      "print editor\n");
  script.close();

  const QProcessEnvironment environment = server.Environment(folder.path());

  QProcess host;
  host.setProcessEnvironment(environment);
  host.start(QStringLiteral(QUORVEL_HOST_PATH), {QStringLiteral("--batch"), script.fileName()});
  const std::string pasted = "   FColor : TColor;\r\n";
  ASSERT_EQ(ReadAtLeast(host, static_cast<qsizetype>(pasted.size())).toStdString(), pasted)
      << host.readAllStandardError().toStdString();

  // The host now waits on its standard input, serving the clipboard meanwhile.
  QProcess reader;
  reader.setProcessEnvironment(environment);
  reader.start(xclip,
               {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
  ASSERT_TRUE(reader.waitForFinished(60'000));
  EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
  EXPECT_EQ(reader.readAllStandardOutput().toStdString(), pasted);

  host.closeWriteChannel();
  ASSERT_TRUE(host.waitForFinished(60'000));
  EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
  EXPECT_EQ(host.readAllStandardOutput().toStdString(), pasted);
}

}  // namespace
}  // namespace quorvel
