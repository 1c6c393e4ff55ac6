// SPDX-License-Identifier: MIT
#include "host/editor/recent_files.h"

#include <QFileInfo>
#include <QSettings>
#include <QVariantList>

#include "host/files/file_name.h"

namespace quorvel {
namespace {

const QString kKey = QStringLiteral("RecentFiles");
const QString kOrganization = QStringLiteral("quorvel");
const QString kApplication = QStringLiteral("quorvel-host");

// Kept as bytes: the settings file holds text as UTF-8, which would lose the bytes of a name that
// is not, and reopen another file or none.
void Store(const QStringList& files) {
  QVariantList names;
  for (const QString& file : files) names << FileNameBytes(file);
  QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kOrganization, kApplication);
  settings.setValue(kKey, names);
}

// A name stored as bytes, or as text by an earlier version.
QString StoredName(const QVariant& value) {
  if (value.typeId() == QMetaType::QByteArray) return FileNameFromBytes(value.toByteArray());
  return value.toString();
}

}  // namespace

QStringList RecentFiles() {
  QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kOrganization, kApplication);
  const QVariant stored = settings.value(kKey);
  // A list of one is read back as its one value.
  const bool list =
      stored.typeId() == QMetaType::QVariantList || stored.typeId() == QMetaType::QStringList;
  QStringList files;
  for (const QVariant& value : list ? stored.toList() : QVariantList{stored}) {
    files << StoredName(value);
  }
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
