// SPDX-License-Identifier: MIT
#include "host/addin/addin_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace quorvel {

QString DefaultAddinPath() {
  const QDir program(QCoreApplication::applicationDirPath());
  const QString beside = program.filePath(QStringLiteral("libquorvel.so"));
  // A copy beside the executable wins; the installed path is returned unchecked, so a missing
  // add-in surfaces as a load error.
  if (QFileInfo::exists(beside)) return beside;
  // cleanPath folds any . or .. steps in the installed folder's relative path.
  return QDir::cleanPath(
      program.filePath(QStringLiteral(QUORVEL_INSTALLED_ADDIN_DIR "/libquorvel.so")));
}

}  // namespace quorvel
