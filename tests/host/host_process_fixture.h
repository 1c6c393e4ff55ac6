// SPDX-License-Identifier: MIT
// quorvel-host as a user starts it, a separate process, with what its tests read of the files it
// leaves.
#pragma once

#include <sys/stat.h>

#include <QFile>

#include "tests/host/host_program.h"

namespace quorvel {

class HostProcess : public HostProgram {
 protected:
  ino_t Inode(const char* name) const {
    struct stat status {};
    return ::stat(QFile::encodeName(Path(name)).constData(), &status) == 0 ? status.st_ino : 0;
  }
};

}  // namespace quorvel
