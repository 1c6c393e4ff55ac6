// SPDX-License-Identifier: MIT
#include <sys/file.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

#include "host/recovery/recovery.h"
#include "host/recovery/recovery_log_p.h"
#include "host/recovery/recovery_session_p.h"

namespace quorvel {
namespace {

// Files larger than this are never read into memory; Read reports their size as the damage
// instead.
constexpr qint64 kLargestRecoveryFile = qint64{512} << 20;

// Any failure is kept in damage with readable left false, so the offer is still returned and can
// be reported.
RecoveryOffer Read(const QString& file) {
  RecoveryOffer offer;
  offer.file = file;
  QFile log(file);
  if (!log.open(QIODevice::ReadOnly)) {
    offer.damage = log.errorString();
    return offer;
  }
  if (log.size() > kLargestRecoveryFile) {
    offer.damage = QStringLiteral("it is larger than 512 MiB");
    return offer;
  }
  offer.readable = ReadRecoveryLog(log.readAll(), offer.document, offer.damage);
  // An untitled document has no file on disk to compare with, so its disk_state stays Unchanged.
  if (!offer.readable || offer.document.path.isEmpty()) return offer;
  // A recorded identity is compared with the file as it is now. Without one the document had never
  // been saved, so any file now at that path counts as changed.
  if (offer.document.disk.known) {
    offer.disk_state = CheckDiskFile(offer.document.path, offer.document.disk, false);
  } else if (QFileInfo::exists(offer.document.path)) {
    offer.disk_state = DiskState::Changed;  // a new file then, one there now
  }
  return offer;
}

// A save's copy of the original, when the save that made it no longer runs.
bool ReadOriginal(const QString& file, RecoveryOffer& offer) {
  QFile target(file + QLatin1String(kOriginalPathSuffix));
  if (!target.open(QIODevice::ReadOnly)) return false;  // not begun, or not ours
  const QString path = QFile::decodeName(target.readAll());
  QFile copy(file);
  if (path.isEmpty() || !copy.open(QIODevice::ReadOnly)) return false;
  // The lock cannot be had without waiting while the saving process still holds it. The lock taken
  // here lasts while copy stays open, that is, until this function returns.
  if (::flock(copy.handle(), LOCK_EX | LOCK_NB) != 0) return false;  // the save still runs
  offer.file = file;
  offer.original = true;
  offer.document.path = path;
  offer.document.last_edit_ms = QFileInfo(copy).lastModified().toMSecsSinceEpoch();
  offer.disk_state = DiskState::Changed;  // it may hold part of the save
  // A copy too large to decode is still offered, as unreadable, so that it is reported and kept
  // rather than skipped.
  if (copy.size() > kFileSizeLimit) {
    offer.damage = QStringLiteral("it is larger than 64 MiB");
    return true;
  }
  SourceText source;
  // Decoded the way an opened file is, so the offer carries the copy's line ends, encoding and
  // BOM.
  offer.readable = DecodeSource(copy.readAll(), source, offer.damage);
  offer.document.text = std::move(source.text);
  offer.document.line_end = source.line_end;
  offer.document.other_line_ends = std::move(source.other_line_ends);
  offer.document.encoding = source.encoding;
  offer.document.bom = source.bom;
  return true;
}

QString Named(const RecoveredDocument& document) {
  return document.path.isEmpty() ? QStringLiteral("An untitled document")
                                 : QDir::toNativeSeparators(document.path);
}

}  // namespace

std::vector<RecoveryOffer> FindRecoveryOffers(const QString& path) {
  std::vector<RecoveryOffer> offers;
  // Nothing is offered before this program holds its own session lock.
  if (!RecoverySessionStarted()) return offers;
  // Made absolute before it is compared with each stored path.
  const QString wanted = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
  const QDir folder(RecoveryFolder());
  const QStringList names = folder.entryList({QLatin1String("*") + QLatin1String(kRecoverySuffix)},
                                             QDir::Files | QDir::Hidden, QDir::Name);
  for (const QString& name : names) {
    // A file whose writing session is still alive is skipped.
    if (SessionLive(SessionOf(name))) continue;
    RecoveryOffer offer = Read(folder.filePath(name));
    // A damaged file cannot say which file it was for: it is reported at the start only.
    if (!wanted.isEmpty() && (!offer.readable || offer.document.path != wanted)) continue;
    offers.push_back(std::move(offer));
  }
  // Path files match this pattern too, and the loop below skips them. A copy whose path file is
  // missing, or whose save still runs, is left out by ReadOriginal.
  const QStringList copies =
      folder.entryList({QLatin1String(kOriginalCopyPrefix) + QLatin1Char('*')},
                       QDir::Files | QDir::Hidden, QDir::Name);
  for (const QString& name : copies) {
    if (name.endsWith(QLatin1String(kOriginalPathSuffix))) continue;
    RecoveryOffer offer;
    if (!ReadOriginal(folder.filePath(name), offer)) continue;
    if (!wanted.isEmpty() && offer.document.path != wanted) continue;
    offers.push_back(std::move(offer));
  }
  // Oldest last edit first. The sort is stable, so offers with equal times keep their order:
  // recovery files before copies, and each group by name.
  std::stable_sort(offers.begin(), offers.end(), [](const auto& a, const auto& b) {
    return a.document.last_edit_ms < b.document.last_edit_ms;
  });
  return offers;
}

RecoveryChoice AskAboutRecovery(QWidget* parent, const RecoveryOffer& offer) {
  QMessageBox box(parent);
  box.setWindowTitle(QStringLiteral("Quorvel Host"));
  // An unreadable file gets only a plain warning box and always comes back as Later, so it stays
  // for a later start.
  if (!offer.readable) {
    box.setIcon(QMessageBox::Warning);
    box.setText(QStringLiteral("The recovery file %1 cannot be read: %2. It is kept as it is.")
                    .arg(QDir::toNativeSeparators(offer.file), offer.damage));
    box.exec();
    return RecoveryChoice::Later;
  }
  const RecoveredDocument& document = offer.document;
  const QString when = QDateTime::fromMSecsSinceEpoch(document.last_edit_ms)
                           .toLocalTime()
                           .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  // For a copy, both texts are set here, and the question built next is not shown.
  if (offer.original) {
    box.setIcon(QMessageBox::Warning);
    box.setText(QStringLiteral("A save of %1 at %2 was interrupted; the file may hold part of it. "
                               "A copy of the file as it was before that save is kept.")
                    .arg(Named(document), when));
    box.setInformativeText(QStringLiteral(
        "Restore shows that copy as unsaved; saving it puts it back. Discard deletes the copy."));
  }
  QString text = QStringLiteral(
                     "%1 has unsaved edits from an editor that ended without saving "
                     "them; the last edit was at %2.")
                     .arg(Named(document), QDateTime::fromMSecsSinceEpoch(document.last_edit_ms)
                                               .toLocalTime()
                                               .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  // Unchanged adds nothing to the text.
  if (offer.disk_state == DiskState::Changed) {
    text += QStringLiteral("\n\nThe file changed on disk since then.");
  } else if (offer.disk_state == DiskState::Gone) {
    text += QStringLiteral("\n\nThe file is no longer on disk.");
  }
  if (!offer.original) {
    box.setIcon(QMessageBox::Question);
    box.setText(text);
    box.setInformativeText(
        QStringLiteral("Restored text is shown as unsaved; the file on disk stays as it is until "
                       "you save."));
  }
  QPushButton* restore = box.addButton(QStringLiteral("&Restore"), QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton(QStringLiteral("&Discard"), QMessageBox::DestructiveRole);
  QPushButton* later = box.addButton(QStringLiteral("&Later"), QMessageBox::RejectRole);
  // Enter restores. Escape, or any way out other than the two buttons checked below, gives Later.
  box.setDefaultButton(restore);
  box.setEscapeButton(later);
  box.exec();
  if (box.clickedButton() == discard) return RecoveryChoice::Discard;
  if (box.clickedButton() == restore) return RecoveryChoice::Restore;
  return RecoveryChoice::Later;
}

void RemoveRecoveryFile(const RecoveryOffer& offer) {
  PostRemove(offer.file);
  // A copy's path file goes with it, so that no path file is left behind without its copy.
  if (offer.original) PostRemove(offer.file + QLatin1String(kOriginalPathSuffix));
  // Gone before anything looks for offers again.
  FlushRecoveryFiles();
}

}  // namespace quorvel
