// SPDX-License-Identifier: MIT
// quorvel-host started as a separate process in a scratch folder, as the tests of the program
// drive it: a script and a unit written there, the program run on them, its output read back.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <string>
#include <utility>
#include <vector>

#include "tests/finished_command.h"

namespace quorvel {

class HostProgram : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

  // No display and no platform, unless the test sets them: batch mode must choose its own.
  QProcessEnvironment Environment(
      const std::vector<std::pair<const char*, QString>>& variables = {}) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM"}) {
      environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_.path());
    // The editor remembers recent files there: not in the settings of whoever runs the tests.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       folder_.filePath(QStringLiteral("config")));
    // Recovery files and the copies of saves in place go there.
    environment.insert(QStringLiteral("XDG_STATE_HOME"), state_.path());
    for (const auto& [name, value] : variables) {
      environment.insert(QString::fromLatin1(name), value);
    }
    return environment;
  }

  // Starts the host in the folder, for a test that talks to it while it runs.
  void Start(QProcess& host, const QStringList& arguments,
             const QProcessEnvironment& environment) const {
    host.setWorkingDirectory(folder_.path());
    host.setProcessEnvironment(environment);
    host.start(QStringLiteral(QUORVEL_HOST_PATH), arguments);
  }

  static FinishedCommand Finish(QProcess& host) { return FinishCommand(host, 90'000); }

  FinishedCommand Run(const QStringList& arguments, const QProcessEnvironment& environment) const {
    QProcess host;
    Start(host, arguments, environment);
    return Finish(host);
  }
  FinishedCommand Run(const QStringList& arguments) const { return Run(arguments, Environment()); }
  // Runs the host through a shell command in the folder; the shell's $0 is the host's path.
  FinishedCommand RunShell(const QString& command) const {
    return RunCommand(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"), command, QStringLiteral(QUORVEL_HOST_PATH)},
                      Environment(), folder_.path(), 90'000);
  }

  // Plays script on unit.pas, which holds unit (none: the script runs on a new document).
  FinishedCommand Play(const std::string& script, const std::string* unit = nullptr) const {
    Write("script.txt", script);
    QStringList arguments = {QStringLiteral("--batch"), QStringLiteral("script.txt")};
    if (unit != nullptr) {
      Write("unit.pas", *unit);
      arguments << QStringLiteral("unit.pas");
    }
    return Run(arguments);
  }
  FinishedCommand Play(const std::string& script, const char* unit) const {
    if (unit == nullptr) return Play(script);
    const std::string bytes(unit);
    return Play(script, &bytes);
  }

  QString Path(const char* name) const { return folder_.filePath(QString::fromUtf8(name)); }

  void Write(const char* name, const std::string& bytes) const {
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name;
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }

  std::string Read(const char* name) const {
    QFile file(Path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "(no file)";
  }

  QTemporaryDir folder_;
  QTemporaryDir state_;
};

}  // namespace quorvel
