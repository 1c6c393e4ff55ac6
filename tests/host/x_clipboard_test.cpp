// The desktop clipboard is real: on an X server, another program reads what a verb pasted.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <string>

namespace {

// Reads from the process until it has printed at least size bytes, or ends, or goes quiet.
QByteArray ReadAtLeast(QProcess& process, qsizetype size) {
  QByteArray read = process.readAllStandardOutput();
  while (read.size() < size && process.waitForReadyRead(60'000)) {
    read += process.readAllStandardOutput();
  }
  return read;
}

class XServer {
 public:
  explicit XServer(const QString& program) {
    // With -displayfd the server picks a free display and prints its number once it is ready.
    server_.start(program,
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                   QStringLiteral("1024x768x24")});
    const QByteArray number = ReadAtLeast(server_, 2).trimmed();
    if (!number.isEmpty()) display_ = QLatin1Char(':') + QString::fromLatin1(number);
  }
  ~XServer() {
    server_.terminate();
    server_.waitForFinished(30'000);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const QString& Display() const { return display_; }

 private:
  QProcess server_;
  QString display_;
};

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

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  environment.remove(QStringLiteral("XAUTHORITY"));
  environment.insert(QStringLiteral("DISPLAY"), server.Display());
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
  // This bare X server has no desktop session bus. Without an address libdbus goes looking
  // for one and leaves a read buffer behind at exit, which LeakSanitizer would report.
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                     QStringLiteral("unix:path=") + folder.filePath(QStringLiteral("no-bus")));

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
