// Runs a program to its end and keeps what it printed, for tests that drive real tools.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>

namespace quorvel {

struct FinishedCommand {
  bool finished = false;  // false: it did not start, or was still running at the time limit
  int status = -1;
  std::string out;
  std::string err;

  bool Succeeded() const { return finished && status == 0; }
};

inline FinishedCommand RunCommand(
    const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
    const QString& folder = QString(), int time_limit_ms = 600'000) {
  QProcess process;
  process.setProcessEnvironment(environment);
  if (!folder.isEmpty()) process.setWorkingDirectory(folder);
  process.start(program, arguments);
  FinishedCommand command;
  command.finished =
      process.waitForFinished(time_limit_ms) && process.exitStatus() == QProcess::NormalExit;
  if (!command.finished) process.kill();
  process.waitForFinished();
  command.status = process.exitCode();
  command.out = process.readAllStandardOutput().toStdString();
  command.err = process.readAllStandardError().toStdString();
  return command;
}

}  // namespace quorvel
