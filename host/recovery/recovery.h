// SPDX-License-Identifier: MIT
// Unsaved work kept across a crash, a kill or the end of the desktop session. While a document
// has unsaved edits, a recovery file in the recovery folder holds its text: the whole text once,
// then the edits as they are made, written and synced at most half a second after each. A
// program that ends any other way than by closing its windows leaves its files behind; the next
// start offers them back, never while the program that wrote them still runs.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

#include "host/files/disk_file.h"
#include "host/files/source_file.h"
#include "host/recovery/recovery_folder.h"

class QTextDocument;
class QWidget;

namespace quorvel {

// A document as its recovery file brings it back.
struct RecoveredDocument {
  QString path;       // the file it came from or will be saved as; empty for an untitled one
  DiskIdentity disk;  // that file as the document last read or saved it
  QString text;       // "\n" between lines
  LineEnd line_end = LineEnd::CrLf;
  std::vector<OtherLineEnd> other_line_ends;
  SourceEncoding encoding = SourceEncoding::Utf8;
  bool bom = false;
  qint64 last_edit_ms = 0;  // the last edit, in milliseconds since 1970 (UTC)
};

// One change of a text: removed characters at position, replaced by inserted.
struct TextEdit {
  qint64 position = 0;
  qint64 removed = 0;
  QString inserted;
};

// Takes this program's lock in the recovery folder, which it holds until it ends. Until this
// succeeds, recordings write nothing: batch mode never calls it.
bool StartRecoverySession(QString& reason);
bool RecoverySessionStarted();
// Writes every document's pending edits and waits until they are synced.
void FlushRecoveryFiles();
// From now on SIGTERM and SIGHUP, and the desktop session manager's request to save, write
// every recovery file; the signals then end the event loop, with 128 and the signal's number.
void KeepRecoveryAtSessionEnd();
// At the program's end, after its windows: waits for the last writes, and lets go of the lock
// and of the locks taken over, removing those whose session has no file left.
void EndRecoverySession();

// Keeps the recovery file of one document while it has unsaved edits. The file goes when the
// document is saved or its edits undone (no longer modified), and on Discard; it stays when the
// recording is merely destroyed, as at the end of a session.
class DocumentRecording final : public QObject {
  Q_OBJECT

 public:
  // A function that turns the document's raw text (as QTextDocument::toRawText or a selection
  // gives it) into the text the file holds, as the document is now, callable on any thread.
  using TextReader = std::function<QString(QString)>;
  // describe gives everything but the text and the time; reader gives the document's TextReader.
  DocumentRecording(QTextDocument* document, std::function<RecoveredDocument()> describe,
                    std::function<TextReader()> reader, QObject* parent);
  ~DocumentRecording() override;

  // Writes what is pending now, whole text first when needed.
  void Flush();
  // The document's edits are let go on purpose: its recovery file goes.
  void Discard();
  // The last write failed: the next one, a while later, holds the whole text again.
  void StartAnew();
  // Where this document's file is (it may not exist yet); empty without a session.
  const QString& File() const { return file_; }

 private:
  void Changed(int position, int removed, int added);
  // The document's raw text from position on.
  QString Inserted(int position, int length) const;
  void ModifiedChanged(bool modified);

  QTextDocument* document_;
  std::function<RecoveredDocument()> describe_;
  std::function<TextReader()> reader_;
  QString file_;
  QTimer timer_;
  bool whole_text_needed_ = true;  // the next write starts the file anew
  bool discarded_ = false;         // let go of on purpose, and not edited since
  bool line_ends_kept_ = false;    // the document carries lines with ends of their own
  qint64 length_ = 0;              // the document's length after the edits held
  qint64 last_edit_ms_ = 0;
  std::vector<TextEdit> pending_;
};

// A recovery file from a program that no longer runs.
struct RecoveryOffer {
  QString file;
  // A copy of a file's bytes from before a save in place that was killed (recovery_folder.h),
  // rather than a document's unsaved edits.
  bool original = false;
  bool readable = false;
  QString damage;  // why it cannot be read, when it cannot
  RecoveredDocument document;
  DiskState disk_state = DiskState::Unchanged;  // of document.path since it was recorded
};

// The recovery files of programs no longer running, and the copies of originals their killed
// saves left: all of them, or those for the file at path. Their programs' locks are taken over, so
// that no other instance offers them too.
std::vector<RecoveryOffer> FindRecoveryOffers(const QString& path = QString());

enum class RecoveryChoice { Restore, Discard, Later };
// Asks whether to restore (the default), discard or keep the recovered document, naming its
// file, the time of its last edit and any change of the file on disk since. A damaged file is
// only reported, and kept.
RecoveryChoice AskAboutRecovery(QWidget* parent, const RecoveryOffer& offer);
// The offered file goes, after a restore or a discard; on return it is gone, and every restored
// document's own file written.
void RemoveRecoveryFile(const RecoveryOffer& offer);

}  // namespace quorvel
