// SPDX-License-Identifier: MIT
// Files on disk as the editor reads and writes them: reading stops at a size bound, a save never
// replaces anything but the regular file it was meant for, and what was read is remembered so
// that a change another program makes is noticed before it is overwritten.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <vector>

namespace quorvel {

// The most a unit or a script may hold; reading stops one byte past it, so that endless inputs
// such as /dev/zero end.
inline constexpr qint64 kFileSizeLimit = qint64{64} * 1024 * 1024;

// A regular file as it was read or written.
struct DiskIdentity {
  bool known = false;  // false for a new document and for what is not a regular file
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  qint64 size = 0;
  qint64 modified_ns = 0;
  std::size_t content_hash = 0;
};

// What ReadDiskFile reads: a unit is a regular file; a script may also come down a pipe or from a
// device.
enum class ReadableKinds { RegularFiles, Streams };

// Reads the whole file. On failure returns false and the reason, such as "there is no such file"
// or "it is larger than 64 MiB, the most the editor reads"; a name holding a zero character is
// refused before anything is opened. The file is opened without blocking and looked at before a
// byte is read, so that a FIFO without a writer never holds the reader up: for RegularFiles a
// FIFO, socket or device is refused, for Streams one without a writer reads as empty.
bool ReadDiskFile(const QString& path, qint64 limit, QByteArray& bytes, DiskIdentity& identity,
                  QString& reason, ReadableKinds kinds = ReadableKinds::RegularFiles);

enum class DiskState { Unchanged, Changed, Gone };
// Whether the file still holds what identity describes. Quick trusts an unchanged size, time and
// inode; otherwise the content is read and compared.
DiskState CheckDiskFile(const QString& path, const DiskIdentity& identity, bool quick);
// Whether path names the file that known_path named when identity was taken: the same path, or
// another name (a link) of the same file.
bool IsSameDiskFile(const QString& path, const QString& known_path, const DiskIdentity& identity);

// True when the file at path (a link followed) exists and may not be written: this user lacks write
// permission, or nobody has any, which root could override but the owner meant as "keep".
bool IsWriteProtected(const QString& path);

// Writes bytes as the whole content of path, and what was written to written. A regular file is
// replaced atomically with its permissions, owner, group, access control list and extended
// attributes kept; temporary files that killed saves left in its folder go. A file with several
// names (hard links), or one whose folder is read-only or whose owner or attributes cannot be
// carried over, is written in place: its earlier content is first copied to the recovery folder
// (else beside it) and synced, then its new length is reserved, so that a full disk fails before
// a byte changes, and the copy goes once the new content is on disk. A symbolic link is followed
// and stays a link. A FIFO, device, socket or folder is refused and left untouched.
bool WriteDiskFile(const QString& path, QByteArrayView bytes, DiskIdentity& written,
                   QString& reason);

// In-place saves keep the earlier content in the recovery folder (host/recovery/recovery_folder.h),
// made (mode 0700) by the first save in place. A copy is named "in-place-XXXXXX", the path of its
// file is in "in-place-XXXXXX.path" beside it, and a live save holds a lock on the copy.

// The copies that saves killed midway left in the recovery folder: the file and what it held.
struct InterruptedSave {
  QString path;  // the file the save was writing
  QString copy;  // its content from before that save
};
std::vector<InterruptedSave> InterruptedSaves();

}  // namespace quorvel
