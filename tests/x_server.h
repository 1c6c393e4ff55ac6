// A private X server (Xvfb) for tests of the host on a real display.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// Reads from the process until it has printed at least size bytes, or ends, or goes quiet.
inline QByteArray ReadAtLeast(QProcess& process, qsizetype size) {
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

  // The environment of a program on this server alone: no Wayland, no session of the caller's.
  QProcessEnvironment ClientEnvironment(const QString& runtime_folder) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("XAUTHORITY"));
    environment.insert(QStringLiteral("DISPLAY"), display_);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_folder);
    // This bare X server has no desktop session bus. Without an address libdbus goes looking
    // for one and leaves a read buffer behind at exit, which LeakSanitizer would report.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + runtime_folder + QStringLiteral("/no-bus"));
    return environment;
  }

 private:
  QProcess server_;
  QString display_;
};
