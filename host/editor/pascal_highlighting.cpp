// SPDX-License-Identifier: MIT
#include <QElapsedTimer>
#include <QPlainTextDocumentLayout>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <utility>

#include "host/editor/pascal_highlighting_p.h"
#include "host/editor/pascal_syntax_p.h"

namespace quorvel {
namespace {

// What a block's user state holds: the state the block was scanned from and the one it ends
// in, whether it was scanned since its text last changed, and whether its layout has the formats
// of that scan. A block never scanned holds -1.
constexpr int kStateMask = 0x3;
constexpr int kEndShift = 2;
constexpr int kScanned = 0x10;
constexpr int kFormatted = 0x20;
// Idle work stops after this long, so that typing and painting wait no longer.
constexpr qint64 kIdleSliceMs = 4;

bool Scanned(int user_state, int start) {
  return user_state >= 0 && (user_state & kScanned) != 0 && (user_state & kStateMask) == start;
}
int EndOf(int user_state) {
  return (user_state >> kEndShift) & kStateMask;
}

QTextCharFormat Format(const QColor& color, bool bold, bool italic) {
  QTextCharFormat format;
  format.setForeground(color);
  if (bold) format.setFontWeight(QFont::Bold);
  format.setFontItalic(italic);
  return format;
}

const QTextCharFormat& FormatOf(PascalToken token) {
  static const QTextCharFormat keyword = Format(QColor(0, 0, 128), true, false);
  static const QTextCharFormat comment = Format(QColor(0, 110, 0), false, true);
  static const QTextCharFormat string = Format(QColor(160, 0, 0), false, false);
  static const QTextCharFormat number = Format(QColor(0, 110, 140), false, false);
  switch (token) {
    case PascalToken::Comment:
      return comment;
    case PascalToken::String:
      return string;
    case PascalToken::Number:
      return number;
    case PascalToken::Keyword:
      break;
  }
  return keyword;
}

bool SameFormats(const QList<QTextLayout::FormatRange>& a,
                 const QList<QTextLayout::FormatRange>& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (a[i].start != b[i].start || a[i].length != b[i].length || a[i].format != b[i].format) {
      return false;
    }
  }
  return true;
}

}  // namespace

PascalHighlighting::PascalHighlighting(QTextDocument* document)
    : QObject(document), document_(document) {
  idle_.setInterval(0);
  connect(&idle_, &QTimer::timeout, this, &PascalHighlighting::Advance);
  connect(document, &QTextDocument::contentsChange, this, &PascalHighlighting::Changed);
}

bool PascalHighlighting::Idle() const {
  return clean_blocks_ >= document_->blockCount();
}

bool PascalHighlighting::ReachesConsistentTail(const QTextBlock& block, int start) {
  const int count = document_->blockCount();
  if (block.blockNumber() < count - consistent_tail_ || !Scanned(block.userState(), start)) {
    return false;
  }
  clean_blocks_ = count;
  return true;
}

QList<QTextBlock> PascalHighlighting::Highlight(const QTextBlock& first, const QTextBlock& last) {
  reformatted_.clear();
  if (!first.isValid()) return reformatted_;
  int start = StartState(first);
  for (QTextBlock block = first; block.isValid(); block = block.next()) {
    start = Update(block, start, true);
    if (block.blockNumber() == clean_blocks_) ++clean_blocks_;
    if (block == last) break;
  }
  if (!Idle()) idle_.start();
  return std::exchange(reformatted_, {});
}

void PascalHighlighting::Changed(int position, int /*removed*/, int added) {
  const QTextBlock first = document_->findBlock(position);
  const QTextBlock last = document_->findBlock(position + added);
  for (QTextBlock block = first; block.isValid(); block = block.next()) {
    block.setUserState(-1);
    if (block == last) break;
  }
  if (first.isValid()) clean_blocks_ = std::min(clean_blocks_, first.blockNumber());
  // The blocks after the change keep their states: typing in the middle of a long unit need not
  // have the idle pass walk every line after it before the next paint.
  if (last.isValid()) {
    consistent_tail_ = std::min(consistent_tail_, document_->blockCount() - 1 - last.blockNumber());
  }
  if (!Idle()) idle_.start();
}

void PascalHighlighting::Advance() {
  QElapsedTimer slice;
  slice.start();
  QTextBlock block = document_->findBlockByNumber(clean_blocks_);
  int start = StartState(block);
  for (int count = 1; block.isValid(); block = block.next(), ++count) {
    if (ReachesConsistentTail(block, start)) break;
    start = Update(block, start, false);
    ++clean_blocks_;
    if (count % 64 == 0 && slice.elapsed() >= kIdleSliceMs) break;
  }
  if (!Idle()) return;
  idle_.stop();
  consistent_tail_ = document_->blockCount();
}

int PascalHighlighting::StartState(const QTextBlock& block) {
  constexpr int kCode = static_cast<int>(PascalState::Code);
  if (!block.isValid() || block.blockNumber() == 0) return kCode;
  if (block.blockNumber() <= clean_blocks_) return EndOf(block.previous().userState());
  QTextBlock before = document_->findBlockByNumber(clean_blocks_);
  int start = clean_blocks_ == 0 ? kCode : EndOf(before.previous().userState());
  for (; before.isValid() && before != block; before = before.next()) {
    if (ReachesConsistentTail(before, start)) return EndOf(block.previous().userState());
    start = Update(before, start, false);
    ++clean_blocks_;
  }
  return start;
}

int PascalHighlighting::Update(QTextBlock block, int start, bool formatted) {
  const int known = block.userState();
  if (Scanned(known, start) && (!formatted || (known & kFormatted) != 0)) return EndOf(known);
  // Scanned again, the block may end in another state than the one the next block started in.
  consistent_tail_ = std::min(consistent_tail_, document_->blockCount() - 1 - block.blockNumber());
  const QString text = block.text();
  int end = 0;
  if (formatted) {
    const PascalLine line = ScanPascalLine(text, static_cast<PascalState>(start));
    QList<QTextLayout::FormatRange> ranges;
    ranges.reserve(static_cast<qsizetype>(line.spans.size()));
    for (const PascalSpan& span : line.spans) {
      ranges.append(
          {static_cast<int>(span.start), static_cast<int>(span.length), FormatOf(span.token)});
    }
    if (!SameFormats(block.layout()->formats(), ranges)) Reformat(block, ranges);
    end = static_cast<int>(line.end_state);
  } else {
    end = static_cast<int>(PascalEndState(text, static_cast<PascalState>(start)));
  }
  block.setUserState(start | (end << kEndShift) | kScanned | (formatted ? kFormatted : 0));
  return end;
}

void PascalHighlighting::Reformat(const QTextBlock& block,
                                  const QList<QTextLayout::FormatRange>& ranges) {
  auto* const lines = qobject_cast<QPlainTextDocumentLayout*>(document_->documentLayout());
  if (lines == nullptr) {
    block.layout()->setFormats(ranges);
    document_->markContentsDirty(block.position(), block.length());
    return;
  }
  const qreal height = lines->blockBoundingRect(block).height();
  block.layout()->setFormats(ranges);
  {
    // The line's layout marks it dirty as removed and inserted again, twice its length, which a
    // plain text view takes for a change running into the lines below: it would lay those out
    // again and repaint the whole text on every key that moves a keyword. Only this line
    // changed, so the view hears nothing and the caller repaints the line.
    const QSignalBlocker quiet(lines);
    document_->markContentsDirty(block.position(), block.length());
  }
  if (lines->blockBoundingRect(block).height() == height) {
    reformatted_.append(block);
    return;
  }
  // Taller or shorter, the line moves the ones below: the whole view is laid out and repainted.
  document_->markContentsDirty(block.position(), block.length());
}

}  // namespace quorvel
