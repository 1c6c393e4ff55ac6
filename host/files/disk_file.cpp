// SPDX-License-Identifier: MIT
#include "host/files/disk_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "host/files/disk_file_p.h"
#include "host/files/file_name.h"
#include "host/files/kernel_names.h"

namespace quorvel {

using namespace disk_file;

namespace {

// Seconds and nanoseconds folded into one number, so a modification time is compared as one value;
// 2 s and 5 ns give 2000000005.
qint64 ModifiedNs(const struct stat& status) {
  return qint64{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec;
}

}  // namespace

namespace disk_file {

// The C library's message for code, decoded from the local 8-bit encoding.
QString SystemError(int code) {
  return QString::fromLocal8Bit(std::strerror(code));
}

// The size comes from the bytes actually read or written, not from status. The hash lets
// CheckDiskFile tell a file with new contents from one rewritten with the same ones.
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

// pwrite may write fewer bytes than asked, so this loops with a moving offset until all are
// written; an interrupted call is retried.
bool WriteAll(int fd, QByteArrayView bytes, qint64 offset) {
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

// "a.pas" gives ".", "/a.pas" gives "/", and "src/a.pas" gives "src".
QByteArray FolderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return QByteArrayLiteral(".");
  if (slash == 0) return QByteArrayLiteral("/");
  return path.left(slash);
}

// Syncing the folder makes a rename in it durable. A folder that cannot be opened is passed over
// without an error.
void SyncFolder(const QByteArray& path) {
  const Descriptor folder(::open(FolderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Valid()) ::fsync(folder.get());
}

}  // namespace disk_file

namespace {

// The words after "it is" in the reasons given for files that are neither folders nor regular
// files.
QString KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return QStringLiteral("a FIFO");
  if (S_ISCHR(mode)) return QStringLiteral("a character device");
  if (S_ISBLK(mode)) return QStringLiteral("a block device");
  if (S_ISSOCK(mode)) return QStringLiteral("a socket");
  return QStringLiteral("something else");
}

// A name holding a zero would be cut short where it is passed to the system as a C string, and
// name another file.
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
  // For a pipe or device the doubled buffer may be much larger than the data, so the spare room is
  // given back.
  if (!S_ISREG(status.st_mode)) data.squeeze();
  bytes = std::move(data);
  return true;
}

// The mask can only be read by setting it, so it is set to 0 and then put back.
mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// InPlace tells WriteDiskFile to fall back to writing over the existing file.
enum class Outcome { Done, Failed, InPlace };

constexpr char kTemporaryPrefix[] = ".quorvel-save-";

// Removes what saves killed midway left in folder: a temporary file whose lock no live save holds
// any more (each save locks its own until it is renamed into place).
void RemoveAbandonedTemporaries(const QByteArray& folder) {
  DIR* const entries = ::opendir(folder.constData());
  if (entries == nullptr) return;
  const int folder_fd = ::dirfd(entries);
  while (const dirent* entry = ::readdir(entries)) {
    // Compares only the prefix, without its terminating zero, so every name mkostemp makes from
    // the template matches.
    if (std::strncmp(entry->d_name, kTemporaryPrefix, sizeof kTemporaryPrefix - 1) != 0) continue;
    const Descriptor fd(
        ::openat(folder_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    struct stat named {};
    // Skips names it cannot open, that are not regular files, or whose lock a live save still
    // holds.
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
  // A file system without extended attributes has none to lose, so ENOTSUP counts as success.
  if (size < 0) return errno == ENOTSUP;
  std::vector<char> names(static_cast<std::size_t>(size));
  size = ::listxattr(source, names.data(), names.size());
  if (size < 0) return false;
  std::vector<char> value;
  // listxattr returns the names one after another, each ended by a zero byte.
  for (const char* name = names.data(); name < names.data() + size; name += std::strlen(name) + 1) {
    ssize_t length = ::getxattr(source, name, nullptr, 0);
    if (length < 0) return false;
    value.resize(static_cast<std::size_t>(length));
    // The length this second call returns is the one used, not the one from the size query.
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
  // mkostemp replaces the six X's in the buffer itself, so temporary then holds the real name for
  // later unlink and rename calls.
  QByteArray temporary = FolderOf(target) + "/" + kTemporaryPrefix + "XXXXXX";
  Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd.Valid()) {
    const int code = errno;
    // A folder that takes no new file can still have an existing file written in place; with no
    // existing file there is nothing to fall back on.
    if (existing != nullptr && (code == EACCES || code == EPERM)) return Outcome::InPlace;
    reason = SystemError(code);
    return Outcome::Failed;
  }
  // Held until the file is renamed or removed: a later save knows it from one a kill left.
  ::flock(fd.get(), LOCK_EX);
  // The caller passes errno as the argument, so the code is taken before unlink can change errno.
  const auto discard = [&](int code) {
    ::unlink(temporary.constData());
    reason = SystemError(code);
    return Outcome::Failed;
  };
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return discard(errno);
  // Only a file whose owner or group differs is changed; if that is refused, the file is written
  // in place so that it keeps its owner.
  if (existing != nullptr &&
      (status.st_uid != existing->st_uid || status.st_gid != existing->st_gid) &&
      ::fchown(fd.get(), existing->st_uid, existing->st_gid) != 0) {
    ::unlink(temporary.constData());
    return Outcome::InPlace;
  }
  // An existing file keeps all its permission bits, set-id and sticky included; a new one gets
  // what a plain create would, 0666 less the umask.
  const mode_t mode = existing != nullptr ? existing->st_mode & 07777 : 0666 & ~CurrentUmask();
  if (::fchmod(fd.get(), mode) != 0) return discard(errno);
  // After the mode, which an access control list would otherwise have its mask changed by.
  if (existing != nullptr && !CopyAttributes(target.constData(), fd.get())) {
    ::unlink(temporary.constData());
    return Outcome::InPlace;
  }
  // The data reaches the disk before the rename, so the target is never replaced by a file whose
  // contents were not written yet.
  if (!WriteAll(fd.get(), bytes) || ::fsync(fd.get()) != 0) return discard(errno);
  // Taken again after the write, so the identity holds the final size and modification time.
  if (::fstat(fd.get(), &status) != 0) return discard(errno);
  if (!fd.Close()) return discard(errno);
  // The rename replaces target in one step: readers see either the old file or the new one.
  if (::rename(temporary.constData(), target.constData()) != 0) return discard(errno);
  SyncFolder(target);
  written = IdentityOf(status, bytes);
  return Outcome::Done;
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
    // Kept before the stat below can overwrite errno.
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
  // With any other ReadableKinds value, FIFOs and devices are read too.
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
    // A limit of 8 MiB reads "8 MiB"; a limit of 1000 reads "1000 bytes".
    const QString bound = limit % kMiB == 0 ? QStringLiteral("%1 MiB").arg(limit / kMiB)
                                            : QStringLiteral("%1 bytes").arg(limit);
    reason = QStringLiteral("it is larger than %1, the most the editor reads").arg(bound);
    return false;
  }
  // Only a regular file gets an identity made from its stat and bytes.
  identity = S_ISREG(status.st_mode) ? IdentityOf(status, data) : DiskIdentity{};
  bytes = std::move(data);
  return true;
}

DiskState CheckDiskFile(const QString& path, const DiskIdentity& identity, bool quick) {
  // A file read without an identity has nothing to compare against.
  if (!identity.known) return DiskState::Unchanged;
  struct stat status {};
  if (HoldsZero(path) || ::stat(FileNameBytes(path).constData(), &status) != 0) {
    return DiskState::Gone;
  }
  if (!S_ISREG(status.st_mode) || status.st_size != identity.size) return DiskState::Changed;
  // The same file, length and modification time are taken as unchanged without reading it;
  // otherwise the contents decide, so a file rewritten with the same bytes stays Unchanged.
  if (quick && status.st_dev == identity.device && status.st_ino == identity.inode &&
      ModifiedNs(status) == identity.modified_ns) {
    return DiskState::Unchanged;
  }
  QByteArray bytes;
  DiskIdentity now;
  QString reason;
  // A file that can no longer be read counts as changed.
  if (!ReadDiskFile(path, kFileSizeLimit, bytes, now, reason)) return DiskState::Changed;
  const bool same = now.size == identity.size && now.content_hash == identity.content_hash;
  return same ? DiskState::Unchanged : DiskState::Changed;
}

// Tries the cheapest test first: the same absolute name, then the same file with links resolved,
// then the same device and inode, which also matches another hard link.
bool IsSameDiskFile(const QString& path, const QString& known_path, const DiskIdentity& identity) {
  if (known_path.isEmpty() || HoldsZero(path)) return false;
  const QFileInfo file(path);
  const QFileInfo known(known_path);
  if (file.absoluteFilePath() == known.absoluteFilePath()) return true;
  const QString canonical = file.canonicalFilePath();
  // canonicalFilePath is empty for a file that does not exist, so two missing files never match
  // here.
  if (!canonical.isEmpty() && canonical == known.canonicalFilePath()) return true;
  struct stat status {};
  return identity.known && ::stat(FileNameBytes(path).constData(), &status) == 0 &&
         status.st_dev == identity.device && status.st_ino == identity.inode;
}

// A missing file is not protected, since a save would create it. Otherwise a file is protected
// when it has no write bit at all, or when the effective user may not write it.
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
  // A non-empty reason from KernelNameReason stops the save before anything is touched.
  reason = KernelNameReason(path);
  if (!reason.isEmpty()) return false;
  QByteArray target = FileNameBytes(path);
  struct stat status {};
  // lstat rather than stat, so that a link is seen as a link; a name that does not exist yet is
  // saved as a new file.
  if (::lstat(target.constData(), &status) != 0) {
    if (errno != ENOENT) {
      reason = SystemError(errno);
      return false;
    }
    return ReplaceAtomically(target, nullptr, bytes, written, reason) == Outcome::Done;
  }
  // A link is resolved to the file it ends at, and that file is replaced, so the link stays a
  // link.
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
  // A rename needs only write access to the folder, so without this check a file its user may not
  // write could still be replaced.
  if (::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0) {
    reason = SystemError(errno);
    return false;
  }
  // A file with more than one name is written in place, as a rename would give only this name the
  // new contents.
  if (status.st_nlink == 1) {
    const Outcome outcome = ReplaceAtomically(target, &status, bytes, written, reason);
    // Done and Failed end the save here; InPlace falls through to the write below.
    if (outcome != Outcome::InPlace) return outcome == Outcome::Done;
  }
  return WriteInPlace(target, status, bytes, written, reason);
}

}  // namespace quorvel
