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

// Each store writes and syncs the settings file twice over (a lock, then the file), which on a
// busy disk takes longer than opening a short unit; a list that stays the same is not stored.
void RememberRecentFile(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  const QStringList before = RecentFiles();
  QStringList files = before;
  files.removeAll(absolute);
  files.prepend(absolute);
  if (files.size() > kRecentFilesKept) files.resize(kRecentFilesKept);
  if (files != before) Store(files);
}

void ForgetRecentFile(const QString& path) {
  QStringList files = RecentFiles();
  if (files.removeAll(QFileInfo(path).absoluteFilePath()) > 0) Store(files);
}

}  // namespace quorvel
