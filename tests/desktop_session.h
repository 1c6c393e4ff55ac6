// SPDX-License-Identifier: MIT
// Real desktops for tests: an X server (Xvfb), the programs that drive it, and waiting for
// what they show. Every wait is for a condition, with a time limit.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>
#include <functional>

#include "tests/finished_command.h"

namespace quorvel {

// Reads from the process until it has printed at least size bytes, or ends, or goes quiet.
inline QByteArray ReadAtLeast(QProcess& process, qsizetype size) {
  QByteArray read = process.readAllStandardOutput();
  while (read.size() < size && process.waitForReadyRead(60'000)) {
    read += process.readAllStandardOutput();
  }
  return read;
}

// Reads from the process until it has printed a whole line, or ends, or goes quiet.
inline QByteArray ReadLine(QProcess& process) {
  QByteArray read = process.readAllStandardOutput();
  while (!read.contains('\n') && process.waitForReadyRead(60'000)) {
    read += process.readAllStandardOutput();
  }
  return read.left(read.indexOf('\n'));
}

// Polls the condition until it holds, for at most timeout_ms; Qt's events are served meanwhile.
inline bool WaitFor(const std::function<bool()>& condition, int timeout_ms = 30'000) {
  return QTest::qWaitFor(condition, timeout_ms);
}

// The programs a test needs, by name; the first one missing, or empty when all are there.
inline QString MissingProgram(const QStringList& programs) {
  for (const QString& program : programs) {
    if (QStandardPaths::findExecutable(program).isEmpty()) return program;
  }
  return {};
}

// How long a desktop tool (xdotool, swaymsg, wl-paste ...) may take.
inline constexpr int kToolTimeLimitMs = 30'000;

// Runs a desktop tool to its end.
inline FinishedCommand RunTool(const QString& program, const QStringList& arguments,
                               const QProcessEnvironment& environment) {
  return RunCommand(program, arguments, environment, QString(), kToolTimeLimitMs);
}

// A process that lives as long as this object and is ended with it.
class BackgroundProcess {
 public:
  BackgroundProcess(const QString& program, const QStringList& arguments,
                    const QProcessEnvironment& environment) {
    process_.setProcessEnvironment(environment);
    process_.start(program, arguments);
  }
  ~BackgroundProcess() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(10'000)) {
      process_.kill();
      process_.waitForFinished(5'000);
    }
  }
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  QProcess& Process() { return process_; }

 private:
  QProcess process_;
};

class XServer {
 public:
  explicit XServer(const QString& program) {
    // With -displayfd the server picks a free display and prints its number once it is ready.
    // Without -noreset the server resets whenever its last client leaves, and refuses or drops
    // whoever connects meanwhile: a test's helper (xdotool, xprop) that connects and leaves just
    // before the host or the window manager connects would make them fail. A real session's
    // server always has its clients, so it never meets that.
    server_.start(program,
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                   QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("1024x768x24")});
    // A whole line: the number may have three digits when many servers run.
    const QByteArray number = ReadLine(server_).trimmed();
    if (!number.isEmpty()) display_ = QLatin1Char(':') + QString::fromLatin1(number);
  }
  ~XServer() {
    server_.terminate();
    server_.waitForFinished(30'000);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const QString& Display() const { return display_; }

  // What a program on this display sees: no Wayland, no session bus, Qt's xcb platform.
  QProcessEnvironment Environment(const QString& runtime_dir) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("XAUTHORITY"));
    environment.insert(QStringLiteral("DISPLAY"), display_);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_dir);
    // The editor remembers recent files there: not in the settings of whoever runs the tests.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), runtime_dir + QStringLiteral("/config"));
    // And keeps recovery files there.
    environment.insert(QStringLiteral("XDG_STATE_HOME"), runtime_dir + QStringLiteral("/state"));
    // This bare X server has no desktop session bus. Without an address libdbus goes looking
    // for one and leaves a read buffer behind at exit, which LeakSanitizer would report.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + runtime_dir + QStringLiteral("/no-bus"));
    return environment;
  }

 private:
  QProcess server_;
  QString display_;
};

}  // namespace quorvel
