// SPDX-License-Identifier: MIT
// What the editor window's source files share.
#pragma once

#include <QDir>
#include <QPoint>
#include <QString>

#include "host/files/file_name.h"

namespace quorvel {

inline const QString kProgramName = QStringLiteral("Quorvel Host");

// How far each new window sits from the one before it, so that every title shows.
inline constexpr QPoint kCascadeStep(32, 32);

// A path as the user reads it; a byte of its name that is not UTF-8 shows as U+FFFD.
inline QString Shown(const QString& path) {
  return ShownFileName(QDir::toNativeSeparators(path));
}

}  // namespace quorvel
