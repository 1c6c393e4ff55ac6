// SPDX-License-Identifier: MIT
// Runs a program to its end and keeps what it printed, for tests that drive real programs: tools,
// desktops, and quorvel-host itself.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>

namespace quorvel {

struct FinishedCommand {
  bool finished = false;  // it ended within the time limit; false when it did not start either
  bool crashed = false;
  int status = -1;  // its exit status; -1 unless it ended normally
  std::string out;
  std::string err;

  bool Succeeded() const { return finished && status == 0; }
};

// Waits for a started process to end, for at most time_limit_ms (then it is killed), and keeps
// what it printed.
inline FinishedCommand FinishCommand(QProcess& process, int time_limit_ms = 600'000) {
  FinishedCommand command;
  command.finished = process.waitForFinished(time_limit_ms);
  if (!command.finished) {
    process.kill();
    process.waitForFinished(5'000);
  }
  command.crashed = command.finished && process.exitStatus() == QProcess::CrashExit;
  if (command.finished && !command.crashed) command.status = process.exitCode();
  command.out = process.readAllStandardOutput().toStdString();
  command.err = process.readAllStandardError().toStdString();
  return command;
}

inline FinishedCommand RunCommand(
    const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
    const QString& folder = QString(), int time_limit_ms = 600'000) {
  QProcess process;
  process.setProcessEnvironment(environment);
  if (!folder.isEmpty()) process.setWorkingDirectory(folder);
  process.start(program, arguments);
  return FinishCommand(process, time_limit_ms);
}

}  // namespace quorvel
