// SPDX-License-Identifier: MIT
// The host started as the menu entry starts it ("quorvel-host %F" with two units), on a real X
// server: a window each, and each carries the program's icon for the window manager.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <string>

#include "tests/desktop_session.h"
#include "tests/finished_command.h"

namespace quorvel {
namespace {

// The ids of the top-level windows titled title, as xwininfo lists them.
QStringList WindowsTitled(const QString& xwininfo, const QProcessEnvironment& environment,
                          const QString& title) {
  const FinishedCommand tree =
      RunCommand(xwininfo, {QStringLiteral("-root"), QStringLiteral("-tree")}, environment);
  const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-f]+) \"") +
                                    QRegularExpression::escape(title) + QLatin1Char('"'),
                                QRegularExpression::MultilineOption);
  QStringList ids;
  for (const auto& match : line.globalMatch(QString::fromStdString(tree.out))) {
    ids << match.captured(1);
  }
  return ids;
}

TEST(XWindows, EachFileOfTheMenuEntryGetsAWindowWithTheProgramIcon) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  const QString xwininfo = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
  const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
  if (xvfb.isEmpty() || xwininfo.isEmpty() || xprop.isEmpty()) {
    GTEST_SKIP() << "needs Xvfb, xwininfo and xprop (Debian xvfb, x11-utils; "
                    "scripts/install-deps.sh)";
  }
  XServer server(xvfb);
  ASSERT_FALSE(server.Display().isEmpty()) << "Xvfb did not start";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const char* name : {"first.pas", "second.pas"}) {
    QFile unit(folder.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(unit.open(QIODevice::WriteOnly));
    unit.write("Unit A;\r\nEnd.\r\n");
  }
  const QProcessEnvironment environment = server.Environment(folder.path());

  QProcess host;
  host.setProcessEnvironment(environment);
  host.start(QStringLiteral(QUORVEL_HOST_PATH), {folder.filePath(QStringLiteral("first.pas")),
                                                 folder.filePath(QStringLiteral("second.pas"))});
  QStringList first;
  QStringList second;
  const QDeadlineTimer deadline(60'000);
  // Each pass waits a little for the host to end, which it must not; then looks at the windows.
  while (!host.waitForFinished(100) && !deadline.hasExpired()) {
    first = WindowsTitled(xwininfo, environment, QStringLiteral("first.pas - Quorvel Host"));
    second = WindowsTitled(xwininfo, environment, QStringLiteral("second.pas - Quorvel Host"));
    if (!first.isEmpty() && !second.isEmpty()) break;
  }
  ASSERT_EQ(host.state(), QProcess::Running) << host.readAllStandardError().toStdString();
  ASSERT_EQ(first.size(), 1);
  ASSERT_EQ(second.size(), 1);

  // The icon comes just after the text's first paint, so it may follow the window.
  for (const QString& window : {first.first(), second.first()}) {
    FinishedCommand icon;
    do {
      icon = RunCommand(xprop, {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_ICON")},
                        environment);
    } while (icon.out.find("Icon (16 x 16)") == std::string::npos && !deadline.hasExpired() &&
             !host.waitForFinished(100));
    // Without an icon of its own, the window would have no _NET_WM_ICON at all.
    EXPECT_NE(icon.out.find("Icon (16 x 16)"), std::string::npos) << icon.out << icon.err;
  }
  host.terminate();
  EXPECT_TRUE(host.waitForFinished(30'000));
}

// An add-in that cannot be loaded is said on standard error and in a box beside the window, which
// holds up nothing: the file's window is there at once, shown while the box is.
TEST(XWindows, AnAddinErrorGoesToStandardErrorAndHoldsUpNoWindow) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  const QString xwininfo = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
  if (xvfb.isEmpty() || xwininfo.isEmpty()) {
    GTEST_SKIP() << "needs Xvfb and xwininfo (Debian xvfb, x11-utils; scripts/install-deps.sh)";
  }
  XServer server(xvfb);
  ASSERT_FALSE(server.Display().isEmpty()) << "Xvfb did not start";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QProcessEnvironment environment = server.Environment(folder.path());

  QProcess host;
  host.setProcessEnvironment(environment);
  host.start(QStringLiteral(QUORVEL_HOST_PATH),
             {QStringLiteral("--addin"), QStringLiteral("/nonexistent/libquorvel.so"),
              folder.filePath(QStringLiteral("new.pas"))});
  QStringList editor;
  QStringList box;
  QByteArray err;
  const QDeadlineTimer deadline(60'000);
  while (!host.waitForFinished(100) && !deadline.hasExpired()) {
    err += host.readAllStandardError();
    editor = WindowsTitled(xwininfo, environment, QStringLiteral("new.pas - Quorvel Host"));
    box = WindowsTitled(xwininfo, environment, QStringLiteral("Quorvel Host"));
    if (!editor.isEmpty() && !box.isEmpty() && err.contains('\n')) break;
  }
  ASSERT_EQ(host.state(), QProcess::Running) << err.toStdString();
  EXPECT_EQ(editor.size(), 1);
  EXPECT_FALSE(box.isEmpty());  // the box (Qt may name a window of its own alike)
  EXPECT_EQ(err.toStdString(),
            "quorvel-host: The add-in /nonexistent/libquorvel.so does not exist.\n");
  host.terminate();
  EXPECT_TRUE(host.waitForFinished(30'000));
}

}  // namespace
}  // namespace quorvel
