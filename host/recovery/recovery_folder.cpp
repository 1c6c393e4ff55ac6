// SPDX-License-Identifier: MIT
#include "host/recovery/recovery_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

namespace quorvel {
namespace {

// Turns an errno value into the system's message, decoded from the local 8-bit encoding, so that
// it can be shown in the reasons handed back to callers.
QString SystemError(int code) {
  return QString::fromLocal8Bit(std::strerror(code));
}

// Makes one folder 0700, or leaves an existing one as it is.
bool MakeOne(const QByteArray& path, QString& reason) {
  // The first stat only decides whether mkdir is tried. An EEXIST from mkdir is let through,
  // because the second stat below settles the outcome either way.
  struct stat status {};
  if (::stat(path.constData(), &status) != 0 && ::mkdir(path.constData(), 0700) != 0 &&
      errno != EEXIST) {
    reason =
        QStringLiteral("cannot create %1: %2").arg(QFile::decodeName(path), SystemError(errno));
    return false;
  }
  // Whether it was made now or found already there, the path must name a folder. A plain file in
  // its place fails with a reason of its own.
  if (::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode)) return true;
  reason = QStringLiteral("%1 is not a folder").arg(QFile::decodeName(path));
  return false;
}

}  // namespace

QString RecoveryFolder() {
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  if (state.isEmpty() || !QDir::isAbsolutePath(state)) {
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) home = QDir::homePath();
    state = home + QStringLiteral("/.local/state");
  }
  return QDir::cleanPath(state + QStringLiteral("/quorvel/recovery"));
}

bool MakeRecoveryFolder(QString& reason) {
  const QByteArray folder = QFile::encodeName(RecoveryFolder());
  // Each missing parent is made 0700 as the XDG rule asks; existing ones stay as they are.
  for (qsizetype slash = folder.indexOf('/', 1); slash > 0;
       slash = folder.indexOf('/', slash + 1)) {
    // For /home/u/.local/state/quorvel/recovery this visits /home, /home/u and so on up to
    // /home/u/.local/state/quorvel. The search starts past the leading slash, so the root itself
    // is never tried; the last part is made below.
    if (!MakeOne(folder.left(slash), reason)) return false;
  }
  if (!MakeOne(folder, reason)) return false;
  struct stat status {};
  if (::stat(folder.constData(), &status) != 0) {
    reason =
        QStringLiteral("cannot read %1: %2").arg(QFile::decodeName(folder), SystemError(errno));
    return false;
  }
  // Only the mode bits are compared. A recovery folder found as 0755 is changed to 0700, while
  // parents that already existed keep their modes.
  if ((status.st_mode & 07777) != 0700 && ::chmod(folder.constData(), 0700) != 0) {
    reason = QStringLiteral("cannot make %1 private: %2")
                 .arg(QFile::decodeName(folder), SystemError(errno));
    return false;
  }
  return true;
}

}  // namespace quorvel
