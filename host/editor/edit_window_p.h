// SPDX-License-Identifier: MIT
// What the editor window's source files share.
#pragma once

#include <QDir>
#include <QString>

namespace quorvel {

inline const QString kProgramName = QStringLiteral("Quorvel Host");

// A path as the user reads it.
inline QString Shown(const QString& path) {
  return QDir::toNativeSeparators(path);
}

}  // namespace quorvel
