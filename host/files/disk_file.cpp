// SPDX-License-Identifier: MIT
#include "host/files/disk_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "host/files/file_name.h"
#include "host/files/kernel_names.h"
#include "host/recovery/recovery_folder.h"

namespace quorvel {
namespace {

// Owns a file descriptor and closes it.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }

  int get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  // Closes now; false when the system reports that written data did not arrive.
  bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

QString SystemError(int code) {
  return QString::fromLocal8Bit(std::strerror(code));
}

qint64 ModifiedNs(const struct stat& status) {
  return qint64{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec;
}

DiskIdentity IdentityOf(const struct stat& status, QByteArrayView bytes) {
  DiskIdentity identity;
  identity.known = true;
  identity.device = status.st_dev;
  identity.inode = status.st_ino;
  identity.size = bytes.size();
  identity.modified_ns = ModifiedNs(status);
  identity.content_hash = qHash(bytes, 0);
  return identity;
}

QString KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return QStringLiteral("a FIFO");
  if (S_ISCHR(mode)) return QStringLiteral("a character device");
  if (S_ISBLK(mode)) return QStringLiteral("a block device");
  if (S_ISSOCK(mode)) return QStringLiteral("a socket");
  return QStringLiteral("something else");
}

bool HoldsZero(const QString& path) {
  return path.contains(QChar(0));
}

// Reads to the end, or to one byte past limit; false with errno set on failure.
bool ReadAll(int fd, const struct stat& status, qint64 limit, QByteArray& bytes) {
  constexpr qint64 kFirstChunk = 64 * 1024;
  const qint64 first = S_ISREG(status.st_mode) ? std::min<qint64>(status.st_size, limit) + 1
                                               : std::min(kFirstChunk, limit + 1);
  QByteArray data(first, Qt::Uninitialized);
  qint64 size = 0;
  while (size <= limit) {
    if (size == data.size()) data.resize(std::min(2 * size, limit + 1));
    const ssize_t count =
        ::read(fd, data.data() + size, static_cast<std::size_t>(data.size() - size));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) break;
    size += count;
  }
  data.resize(size);
  if (!S_ISREG(status.st_mode)) data.squeeze();
  bytes = std::move(data);
  return true;
}

// Writes all of bytes from offset on (the start of the file by default); false with errno set on
// failure.
bool WriteAll(int fd, QByteArrayView bytes, qint64 offset = 0) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t count = ::pwrite(fd, bytes.data() + done,
                                   static_cast<std::size_t>(bytes.size() - done), offset + done);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    done += count;
  }
  return true;
}

QByteArray FolderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return QByteArrayLiteral(".");
  if (slash == 0) return QByteArrayLiteral("/");
  return path.left(slash);
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// So that the rename itself survives a crash.
void SyncFolder(const QByteArray& path) {
  const Descriptor folder(::open(FolderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Valid()) ::fsync(folder.get());
}

enum class Outcome { Done, Failed, InPlace };

constexpr char kTemporaryPrefix[] = ".quorvel-save-";

// Removes what saves killed midway left in folder: a temporary file whose lock no live save holds
// any more (each save locks its own until it is renamed into place).
void RemoveAbandonedTemporaries(const QByteArray& folder) {
  DIR* const entries = ::opendir(folder.constData());
  if (entries == nullptr) return;
  const int folder_fd = ::dirfd(entries);
  while (const dirent* entry = ::readdir(entries)) {
    if (std::strncmp(entry->d_name, kTemporaryPrefix, sizeof kTemporaryPrefix - 1) != 0) continue;
    const Descriptor fd(
        ::openat(folder_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    struct stat named {};
    if (!fd.Valid() || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      continue;
    }
    // Still the file that was locked, not one of the same name made since.
    if (::fstatat(folder_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
      ::unlinkat(folder_fd, entry->d_name, 0);
    }
  }
  ::closedir(entries);
}

// Gives fd the extended attributes of the file at source, its access control lists among them;
// false when one cannot be carried over (then only an in-place write keeps them).
bool CopyAttributes(const char* source, int fd) {
  ssize_t size = ::listxattr(source, nullptr, 0);
  if (size < 0) return errno == ENOTSUP;
  std::vector<char> names(static_cast<std::size_t>(size));
  size = ::listxattr(source, names.data(), names.size());
  if (size < 0) return false;
  std::vector<char> value;
  for (const char* name = names.data(); name < names.data() + size; name += std::strlen(name) + 1) {
    ssize_t length = ::getxattr(source, name, nullptr, 0);
    if (length < 0) return false;
    value.resize(static_cast<std::size_t>(length));
    length = ::getxattr(source, name, value.data(), value.size());
    if (length < 0 ||
        ::fsetxattr(fd, name, value.data(), static_cast<std::size_t>(length), 0) != 0) {
      return false;
    }
  }
  return true;
}

// Writes a new file beside target and renames it over target, so that a failed save leaves the
// old file whole. InPlace when that cannot be done without changing the file's owner, or the
// folder takes no new file.
Outcome ReplaceAtomically(const QByteArray& target, const struct stat* existing,
                          QByteArrayView bytes, DiskIdentity& written, QString& reason) {
  RemoveAbandonedTemporaries(FolderOf(target));
  QByteArray temporary = FolderOf(target) + "/" + kTemporaryPrefix + "XXXXXX";
  Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd.Valid()) {
    const int code = errno;
    if (existing != nullptr && (code == EACCES || code == EPERM)) return Outcome::InPlace;
    reason = SystemError(code);
    return Outcome::Failed;
  }
  // Held until the file is renamed or removed: a later save knows it from one a kill left.
  ::flock(fd.get(), LOCK_EX);
  const auto discard = [&](int code) {
    ::unlink(temporary.constData());
    reason = SystemError(code);
    return Outcome::Failed;
  };
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return discard(errno);
  if (existing != nullptr &&
      (status.st_uid != existing->st_uid || status.st_gid != existing->st_gid) &&
      ::fchown(fd.get(), existing->st_uid, existing->st_gid) != 0) {
    ::unlink(temporary.constData());
    return Outcome::InPlace;
  }
  const mode_t mode = existing != nullptr ? existing->st_mode & 07777 : 0666 & ~CurrentUmask();
  if (::fchmod(fd.get(), mode) != 0) return discard(errno);
  // After the mode, which an access control list would otherwise have its mask changed by.
  if (existing != nullptr && !CopyAttributes(target.constData(), fd.get())) {
    ::unlink(temporary.constData());
    return Outcome::InPlace;
  }
  if (!WriteAll(fd.get(), bytes) || ::fsync(fd.get()) != 0) return discard(errno);
  if (::fstat(fd.get(), &status) != 0) return discard(errno);
  if (!fd.Close()) return discard(errno);
  if (::rename(temporary.constData(), target.constData()) != 0) return discard(errno);
  SyncFolder(target);
  written = IdentityOf(status, bytes);
  return Outcome::Done;
}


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

// Overwrites the file that expected describes, through its own inode, so that its other names
// see the new text too.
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

}  // namespace

bool ReadDiskFile(const QString& path, qint64 limit, QByteArray& bytes, DiskIdentity& identity,
                  QString& reason, ReadableKinds kinds) {
  if (HoldsZero(path)) {
    reason = QStringLiteral("the name holds a zero character");
    return false;
  }
  // Without blocking: opening a FIFO that has no writer would wait for one forever.
  const Descriptor fd(
      ::open(FileNameBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status {};
  if (!fd.Valid() || ::fstat(fd.get(), &status) != 0) {
    const int code = errno;
    // A socket cannot be opened at all; say what it is rather than the system's words.
    if (code == ENXIO && ::stat(FileNameBytes(path).constData(), &status) == 0 &&
        S_ISSOCK(status.st_mode)) {
      reason = QStringLiteral("it is a socket, not a regular file");
      return false;
    }
    reason = code == ENOENT ? QStringLiteral("there is no such file") : SystemError(code);
    return false;
  }
  if (S_ISDIR(status.st_mode)) {
    reason = QStringLiteral("it is a folder, not a file");
    return false;
  }
  if (!S_ISREG(status.st_mode) && kinds == ReadableKinds::RegularFiles) {
    reason = QStringLiteral("it is %1, not a regular file").arg(KindOf(status.st_mode));
    return false;
  }
  // A pipe with a writer is read as it comes; one without a writer ends at once.
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  QByteArray data;
  if (!ReadAll(fd.get(), status, limit, data)) {
    reason = SystemError(errno);
    return false;
  }
  if (data.size() > limit) {
    constexpr qint64 kMiB = 1024 * 1024;
    const QString bound = limit % kMiB == 0 ? QStringLiteral("%1 MiB").arg(limit / kMiB)
                                            : QStringLiteral("%1 bytes").arg(limit);
    reason = QStringLiteral("it is larger than %1, the most the editor reads").arg(bound);
    return false;
  }
  identity = S_ISREG(status.st_mode) ? IdentityOf(status, data) : DiskIdentity{};
  bytes = std::move(data);
  return true;
}

DiskState CheckDiskFile(const QString& path, const DiskIdentity& identity, bool quick) {
  if (!identity.known) return DiskState::Unchanged;
  struct stat status {};
  if (HoldsZero(path) || ::stat(FileNameBytes(path).constData(), &status) != 0) {
    return DiskState::Gone;
  }
  if (!S_ISREG(status.st_mode) || status.st_size != identity.size) return DiskState::Changed;
  if (quick && status.st_dev == identity.device && status.st_ino == identity.inode &&
      ModifiedNs(status) == identity.modified_ns) {
    return DiskState::Unchanged;
  }
  QByteArray bytes;
  DiskIdentity now;
  QString reason;
  if (!ReadDiskFile(path, kFileSizeLimit, bytes, now, reason)) return DiskState::Changed;
  const bool same = now.size == identity.size && now.content_hash == identity.content_hash;
  return same ? DiskState::Unchanged : DiskState::Changed;
}

bool IsSameDiskFile(const QString& path, const QString& known_path, const DiskIdentity& identity) {
  if (known_path.isEmpty() || HoldsZero(path)) return false;
  const QFileInfo file(path);
  const QFileInfo known(known_path);
  if (file.absoluteFilePath() == known.absoluteFilePath()) return true;
  const QString canonical = file.canonicalFilePath();
  if (!canonical.isEmpty() && canonical == known.canonicalFilePath()) return true;
  struct stat status {};
  return identity.known && ::stat(FileNameBytes(path).constData(), &status) == 0 &&
         status.st_dev == identity.device && status.st_ino == identity.inode;
}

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

bool IsWriteProtected(const QString& path) {
  if (path.isEmpty() || HoldsZero(path)) return false;
  const QByteArray name = FileNameBytes(path);
  struct stat status {};
  if (::stat(name.constData(), &status) != 0) return false;
  return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
         ::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0;
}

bool WriteDiskFile(const QString& path, QByteArrayView bytes, DiskIdentity& written,
                   QString& reason) {
  if (path.isEmpty()) {
    reason = QStringLiteral("the name is empty");
    return false;
  }
  if (HoldsZero(path)) {
    reason = QStringLiteral("the name holds a zero character");
    return false;
  }
  reason = KernelNameReason(path);
  if (!reason.isEmpty()) return false;
  QByteArray target = FileNameBytes(path);
  struct stat status {};
  if (::lstat(target.constData(), &status) != 0) {
    if (errno != ENOENT) {
      reason = SystemError(errno);
      return false;
    }
    return ReplaceAtomically(target, nullptr, bytes, written, reason) == Outcome::Done;
  }
  if (S_ISLNK(status.st_mode)) {
    char* const resolved = ::realpath(target.constData(), nullptr);
    if (resolved == nullptr) {
      reason = errno == ENOENT ? QStringLiteral("it is a link to a file that does not exist")
                               : SystemError(errno);
      return false;
    }
    target = resolved;
    std::free(resolved);
    if (::stat(target.constData(), &status) != 0) {
      reason = SystemError(errno);
      return false;
    }
  }
  if (S_ISDIR(status.st_mode)) {
    reason = QStringLiteral("it is a folder, not a file");
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    reason = QStringLiteral("it is %1, not a regular file, and was left as it is")
                 .arg(KindOf(status.st_mode));
    return false;
  }
  if (::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0) {
    reason = SystemError(errno);
    return false;
  }
  if (status.st_nlink == 1) {
    const Outcome outcome = ReplaceAtomically(target, &status, bytes, written, reason);
    if (outcome != Outcome::InPlace) return outcome == Outcome::Done;
  }
  return WriteInPlace(target, status, bytes, written, reason);
}

}  // namespace quorvel
