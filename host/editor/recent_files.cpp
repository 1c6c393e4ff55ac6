// SPDX-License-Identifier: MIT
#include "host/editor/recent_files.h"

#include <QFileInfo>
#include <QSettings>

namespace quorvel {
namespace {

const QString kKey = QStringLiteral("RecentFiles");
const QString kOrganization = QStringLiteral("quorvel");
const QString kApplication = QStringLiteral("quorvel-host");

void Store(const QStringList& files) {
  QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kOrganization, kApplication);
  settings.setValue(kKey, files);
}

}  // namespace

QStringList RecentFiles() {
  QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kOrganization, kApplication);
  QStringList files = settings.value(kKey).toStringList();
  files.removeAll(QString());
  if (files.size() > kRecentFilesKept) files.resize(kRecentFilesKept);
  return files;
}

void RememberRecentFile(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  QStringList files = RecentFiles();
  files.removeAll(absolute);
  files.prepend(absolute);
  if (files.size() > kRecentFilesKept) files.resize(kRecentFilesKept);
  Store(files);
}

void ForgetRecentFile(const QString& path) {
  QStringList files = RecentFiles();
  files.removeAll(QFileInfo(path).absoluteFilePath());
  Store(files);
}

}  // namespace quorvel
