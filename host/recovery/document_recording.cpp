// SPDX-License-Identifier: MIT
#include <QDateTime>
#include <QTextCursor>
#include <QTextDocument>

#include "host/recovery/recovery.h"
#include "host/recovery/recovery_log_p.h"
#include "host/recovery/recovery_session_p.h"

namespace quorvel {
namespace {

// Half the promised second, so that the write itself fits in the rest.
constexpr int kFlushDelayMs = 500;
// After a failed write: not sooner, so that a full disk is not asked for the whole text at
// every keystroke.
constexpr int kRetryDelayMs = 5000;
// A change larger than this (a load, a replace of everything) is written as a whole text.
constexpr qint64 kLargestLoggedEdit = qint64{1} << 20;
// Up to this many inserted characters are read one at a time.
constexpr int kCharacterByCharacter = 16;

qint64 Now() {
  return QDateTime::currentMSecsSinceEpoch();
}

}  // namespace

DocumentRecording::DocumentRecording(QTextDocument* document,
                                     std::function<RecoveredDocument()> describe,
                                     std::function<TextReader()> reader, QObject* parent)
    : QObject(parent),
      document_(document),
      describe_(std::move(describe)),
      reader_(std::move(reader)),
      file_(NewRecoveryFile()) {
  if (file_.isEmpty()) return;  // no session: batch mode, or no folder to write in
  Register(this);
  timer_.setSingleShot(true);
  timer_.setInterval(kFlushDelayMs);
  connect(&timer_, &QTimer::timeout, this, &DocumentRecording::Flush);
  connect(document_, &QTextDocument::contentsChange, this, &DocumentRecording::Changed);
  connect(document_, &QTextDocument::modificationChanged, this,
          &DocumentRecording::ModifiedChanged);
  if (document_->isModified()) timer_.start();
}

DocumentRecording::~DocumentRecording() {
  if (!file_.isEmpty()) Unregister(this);
}

void DocumentRecording::Changed(int position, int removed, int added) {
  if (file_.isEmpty()) return;
  last_edit_ms_ = Now();
  discarded_ = false;
  const qint64 length = document_->characterCount() - 1;  // the last block has no separator
  if (!whole_text_needed_) {
    // The document may count its closing separator in both lengths.
    const qint64 beyond = qint64{position} + added - length;
    qint64 taken = removed;
    qint64 put = added;
    if (beyond > 0) {
      taken -= beyond;
      put -= beyond;
    }
    if (taken < 0 || put < 0 || put > kLargestLoggedEdit || length_ - taken + put != length) {
      whole_text_needed_ = true;
      pending_.clear();
    } else {
      pending_.push_back({position, taken, reader_()(Inserted(position, static_cast<int>(put)))});
    }
  }
  length_ = length;
  if (document_->isModified() && !timer_.isActive()) timer_.start(kFlushDelayMs);
}

QString DocumentRecording::Inserted(int position, int length) const {
  // A keystroke's few characters one by one; a cursor would lay out its block for them.
  if (length <= kCharacterByCharacter) {
    QString text(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i) text[i] = document_->characterAt(position + i);
    return text;
  }
  QTextCursor cursor(document_);
  cursor.setPosition(position);
  cursor.setPosition(position + length, QTextCursor::KeepAnchor);
  return cursor.selectedText();
}

void DocumentRecording::ModifiedChanged(bool modified) {
  if (modified) {
    if (!timer_.isActive()) timer_.start(kFlushDelayMs);
    return;
  }
  // Saved, reloaded or undone to what the file holds: nothing is left to recover.
  timer_.stop();
  pending_.clear();
  whole_text_needed_ = true;
  PostRemove(file_);
}

void DocumentRecording::Flush() {
  timer_.stop();
  if (file_.isEmpty() || discarded_ || !document_->isModified()) return;
  if (whole_text_needed_) {
    RecoveredDocument document = describe_();
    document.last_edit_ms = last_edit_ms_ != 0 ? last_edit_ms_ : Now();
    line_ends_kept_ = !document.other_line_ends.empty();
    length_ = document_->characterCount() - 1;
    pending_.clear();
    whole_text_needed_ = false;
    // Only the copy is made here; the text is read and encoded on the writing thread, which for
    // a large text is the longer part.
    PostWholeFile(file_, std::move(document), document_->toRawText(), reader_());
    return;
  }
  if (pending_.empty()) return;
  QByteArray bytes = EditsRecord(pending_, length_, last_edit_ms_);
  pending_.clear();
  if (line_ends_kept_) bytes += LineEndsRecord(describe_().other_line_ends);
  PostAppend(file_, std::move(bytes));
}

void DocumentRecording::Discard() {
  if (file_.isEmpty()) return;
  timer_.stop();
  pending_.clear();
  whole_text_needed_ = true;
  discarded_ = true;  // until the next edit
  PostRemove(file_);
}

void DocumentRecording::StartAnew() {
  whole_text_needed_ = true;
  pending_.clear();
  if (document_->isModified()) timer_.start(kRetryDelayMs);
}

}  // namespace quorvel
