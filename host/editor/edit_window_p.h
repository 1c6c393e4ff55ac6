// SPDX-License-Identifier: MIT
// What the editor window's source files share.
#pragma once

#include <QDir>
#include <QString>

#include "host/files/file_name.h"

namespace quorvel {

inline const QString kProgramName = QStringLiteral("Quorvel Host");

// A path as the user reads it; a byte of its name that is not UTF-8 shows as U+FFFD.
inline QString Shown(const QString& path) {
  return ShownFileName(QDir::toNativeSeparators(path));
}

}  // namespace quorvel
