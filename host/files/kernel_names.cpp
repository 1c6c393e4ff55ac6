// SPDX-License-Identifier: MIT
#include "host/files/kernel_names.h"

#include <sys/vfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace quorvel {
namespace {

constexpr long kProcMagic = 0x9fa0;     // the proc file system's f_type
constexpr long kSysMagic = 0x62656572;  // sysfs
constexpr int kMostLinksFollowed = 8;

// The descriptor a name stands for by its spelling alone: /dev/stdout, /dev/fd/N,
// /proc/self/fd/N or /proc/<this process>/fd/N.
int DescriptorSpelled(const QString& absolute) {
  static const QRegularExpression kDescriptor(
      QStringLiteral("^/(?:dev|proc/(?:self|thread-self|([0-9]+)))/fd/([0-9]+)$"));
  if (absolute == QLatin1String("/dev/stdin")) return STDIN_FILENO;
  if (absolute == QLatin1String("/dev/stdout")) return STDOUT_FILENO;
  if (absolute == QLatin1String("/dev/stderr")) return STDERR_FILENO;
  const QRegularExpressionMatch match = kDescriptor.match(absolute);
  if (!match.hasMatch()) return -1;
  const QString process = match.captured(1);
  if (!process.isEmpty() && process.toLongLong() != ::getpid()) return -1;
  bool ok = false;
  const int descriptor = match.captured(2).toInt(&ok);
  return ok ? descriptor : -1;
}

QString DescriptorName(int descriptor) {
  switch (descriptor) {
    case STDIN_FILENO:
      return QStringLiteral("standard input");
    case STDOUT_FILENO:
      return QStringLiteral("standard output");
    case STDERR_FILENO:
      return QStringLiteral("standard error");
    default:
      return QStringLiteral("descriptor %1").arg(descriptor);
  }
}

// The file system the file, or else its folder, lies on; 0 when neither can be asked.
long FileSystemOf(const QString& absolute) {
  struct statfs status {};
  if (::statfs(QFile::encodeName(absolute).constData(), &status) == 0) return status.f_type;
  const QString folder = QFileInfo(absolute).path();
  if (::statfs(QFile::encodeName(folder).constData(), &status) == 0) return status.f_type;
  return 0;
}

}  // namespace

int DescriptorNamed(const QString& path) {
  // Each link is read by itself: the last step of /dev/stdout is the file the shell opened, whose
  // name says nothing of the descriptor.
  QString name = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  for (int step = 0; step < kMostLinksFollowed; ++step) {
    const int descriptor = DescriptorSpelled(name);
    if (descriptor >= 0) return descriptor;
    const QFileInfo file(name);
    if (!file.isSymLink()) return -1;
    name = QDir::cleanPath(file.dir().absoluteFilePath(file.symLinkTarget()));
  }
  return -1;
}

QString KernelNameReason(const QString& path) {
  const int descriptor = DescriptorNamed(path);
  if (descriptor >= 0) {
    return QStringLiteral("it names %1 of this program, not a file")
        .arg(DescriptorName(descriptor));
  }
  const long system = FileSystemOf(QFileInfo(path).absoluteFilePath());
  if (system == kProcMagic)
    return QStringLiteral("/proc shows the kernel's state and holds no files");
  if (system == kSysMagic)
    return QStringLiteral("/sys shows the kernel's state and holds no files");
  return {};
}

}  // namespace quorvel
