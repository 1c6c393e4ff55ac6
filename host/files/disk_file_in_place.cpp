// SPDX-License-Identifier: MIT
// A save written in place, through the file's own inode, and the copy of what the file held kept
// until the new content is on disk; and the copies that saves killed midway left behind.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include "host/files/disk_file.h"
#include "host/files/disk_file_p.h"
#include "host/files/file_name.h"
#include "host/recovery/recovery_folder.h"

namespace quorvel {

using namespace disk_file;

namespace {

// Copies size bytes from the start of source to the start of copy; false with errno set.
bool CopyContent(int source, int copy, qint64 size) {
  std::vector<char> buffer(1 << 20);
  for (qint64 done = 0; done < size;) {
    const ssize_t count =
        ::pread(source, buffer.data(),
                static_cast<std::size_t>(std::min<qint64>(size - done, buffer.size())), done);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) break;  // shorter than it was: what is there is copied
    if (!WriteAll(copy, QByteArrayView(buffer.data(), count), done)) return false;
    done += count;
  }
  return true;
}

// The earlier content of a file written in place, kept until the new content is on disk, so
// that a save killed midway leaves the old bytes recoverable rather than a mix.
class EarlierContent {
 public:
  EarlierContent() = default;
  EarlierContent(const EarlierContent&) = delete;
  EarlierContent& operator=(const EarlierContent&) = delete;
  ~EarlierContent() {
    if (copy_.Valid() && !keep_) {
      ::unlink(name_.constData());
      ::unlink((name_ + ".path").constData());
    }
  }

  // Copies what fd holds, in the recovery folder or else beside target; false when neither
  // takes it.
  bool Keep(int fd, qint64 size, const QByteArray& target) {
    const QString recovery = RecoveryFolder();
    QString unused;
    MakeRecoveryFolder(unused);  // else the copy goes beside the file
    const QByteArray folder = QFile::encodeName(recovery);
    // The path recorded holds from anywhere a later start may run.
    QByteArray absolute = target;
    if (!target.startsWith('/')) {
      char* const here = ::getcwd(nullptr, 0);
      if (here != nullptr) absolute = QByteArray(here) + "/" + target;
      std::free(here);
    }
    return KeepIn(folder + "/" + kOriginalCopyPrefix, fd, size, absolute) ||
           KeepIn(FolderOf(target) + "/.quorvel-earlier-", fd, size, absolute);
  }
  // The new content is on disk: the copy may go. Otherwise it stays, and this says where.
  QString Settle(bool saved) {
    if (!copy_.Valid()) return {};
    keep_ = !saved;
    return keep_ ? QFile::decodeName(name_) : QString();
  }

 private:
  bool KeepIn(const QByteArray& stem, int fd, qint64 size, const QByteArray& target) {
    QByteArray name = stem + "XXXXXX";
    Descriptor copy(::mkostemp(name.data(), O_CLOEXEC));
    if (!copy.Valid()) return false;
    ::flock(copy.get(), LOCK_EX);  // held while the save lasts: a later start knows a live one
    const QByteArray path_name = name + ".path";
    Descriptor path(::open(path_name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!path.Valid() || !CopyContent(fd, copy.get(), size) || ::fsync(copy.get()) != 0 ||
        !WriteAll(path.get(), target, 0) || ::fsync(path.get()) != 0) {
      ::unlink(name.constData());
      if (path.Valid()) ::unlink(path_name.constData());
      return false;
    }
    SyncFolder(name);
    name_ = std::move(name);
    copy_ = std::move(copy);
    return true;
  }

  QByteArray name_;
  Descriptor copy_{-1};
  bool keep_ = false;
};

}  // namespace

namespace disk_file {

bool WriteInPlace(const QByteArray& target, const struct stat& expected, QByteArrayView bytes,
                  DiskIdentity& written, QString& reason) {
  // Without blocking: a FIFO put in the file's place since it was looked at must not hang us.
  // Read too, for the copy of what it holds; a file that may only be written is written without.
  Descriptor fd(::open(target.constData(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.Valid() && errno == EACCES) {
    fd = Descriptor(::open(target.constData(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  }
  struct stat status {};
  if (!fd.Valid() || ::fstat(fd.get(), &status) != 0) {
    reason = SystemError(errno);
    return false;
  }
  if (!S_ISREG(status.st_mode) || status.st_dev != expected.st_dev ||
      status.st_ino != expected.st_ino) {
    reason = QStringLiteral("it was replaced while it was being saved");
    return false;
  }
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  // With nowhere to keep a copy (a read-only folder, no recovery folder), the save still goes
  // ahead, as it did before copies were kept.
  EarlierContent earlier;
  earlier.Keep(fd.get(), status.st_size, target);
  // The new length is reserved before the first byte changes, so a full disk leaves the file
  // as it was.
  if (bytes.size() > status.st_size) {
    const int code = ::posix_fallocate(fd.get(), status.st_size, bytes.size() - status.st_size);
    if (code != 0) {
      [[maybe_unused]] const int ignored = ::ftruncate(fd.get(), status.st_size);
      earlier.Settle(true);  // nothing of it changed
      reason = SystemError(code);
      return false;
    }
  }
  if (!WriteAll(fd.get(), bytes) || ::ftruncate(fd.get(), bytes.size()) != 0 ||
      ::fsync(fd.get()) != 0 || ::fstat(fd.get(), &status) != 0 || !fd.Close()) {
    reason = SystemError(errno);
    const QString copy = earlier.Settle(false);
    if (!copy.isEmpty()) reason += QStringLiteral("; what it held before is kept in %1").arg(copy);
    return false;
  }
  earlier.Settle(true);
  written = IdentityOf(status, bytes);
  return true;
}

}  // namespace disk_file

std::vector<InterruptedSave> InterruptedSaves() {
  std::vector<InterruptedSave> saves;
  const QDir folder(RecoveryFolder());
  const QStringList copies =
      folder.entryList({QString::fromLatin1(kOriginalCopyPrefix) + QStringLiteral("??????")},
                       QDir::Files | QDir::Hidden, QDir::Name);
  for (const QString& name : copies) {
    const QString copy = folder.filePath(name);
    const Descriptor fd(::open(QFile::encodeName(copy).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid() || ::flock(fd.get(), LOCK_SH | LOCK_NB) != 0) continue;  // a live save's
    QFile path(copy + QStringLiteral(".path"));
    if (!path.open(QIODevice::ReadOnly)) continue;
    saves.push_back({FileNameFromBytes(path.readAll()), copy});
  }
  return saves;
}

}  // namespace quorvel
