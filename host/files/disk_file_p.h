// SPDX-License-Identifier: MIT
// What the disk file's sources share: an owned descriptor and the system calls they all make.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <utility>

#include "host/files/disk_file.h"

namespace quorvel::disk_file {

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

QString SystemError(int code);

DiskIdentity IdentityOf(const struct stat& status, QByteArrayView bytes);

// Writes all of bytes from offset on (the start of the file by default); false with errno set on
// failure.
bool WriteAll(int fd, QByteArrayView bytes, qint64 offset = 0);

QByteArray FolderOf(const QByteArray& path);

// So that the rename itself survives a crash.
void SyncFolder(const QByteArray& path);

// Overwrites the file that expected describes, through its own inode, so that its other names
// see the new text too.
bool WriteInPlace(const QByteArray& target, const struct stat& expected, QByteArrayView bytes,
                  DiskIdentity& written, QString& reason);

}  // namespace quorvel::disk_file
