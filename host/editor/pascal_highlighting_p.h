// SPDX-License-Identifier: MIT
// Object Pascal highlighting for a text document that may hold hundreds of thousands of lines:
// the lines on screen are coloured before they are painted, and the comment state each line
// starts in is worked out for the rest of the document in idle time.
#pragma once

#include <QList>
#include <QObject>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

class QTextDocument;

namespace quorvel {

// Each block keeps what is known of it in its user state, so the highlighting adds no heap
// object per block; a block gets its formats only when it is shown. A block is up to date when
// it was scanned from the state its previous block ends in, and its text has not changed since.
class PascalHighlighting final : public QObject {
  Q_OBJECT

 public:
  // Owned by the document.
  explicit PascalHighlighting(QTextDocument* document);

  // Gives the blocks from first to last their formats, working out the states before them first.
  // Returns the blocks whose formats changed and that were laid out again with them, each still
  // to be repainted by a plain text view; a line whose height changed with its formats has the
  // whole view repainted instead, and is not among them.
  QList<QTextBlock> Highlight(const QTextBlock& first, const QTextBlock& last);
  // True once every block's state is worked out.
  bool Idle() const;

 private:
  void Changed(int position, int removed, int added);
  void Advance();
  // The state block starts in, after making the states of the blocks before it up to date.
  int StartState(const QTextBlock& block);
  // Scans block from start unless it is up to date; returns the state it ends in.
  int Update(QTextBlock block, int start, bool formatted);
  // When block lies in the consistent tail and starts as scanned, every block from it to the
  // end is up to date: notes that and returns true.
  bool ReachesConsistentTail(const QTextBlock& block, int start);
  // Lays block out again with its new formats.
  void Reformat(const QTextBlock& block, const QList<QTextLayout::FormatRange>& ranges);

  QTextDocument* document_;
  int clean_blocks_ = 0;  // the blocks before this number are up to date
  // The last this many blocks were scanned one after the other and not changed since, so each
  // starts in the state the one before it ends in; counted from the end, as edits above them
  // do not move them.
  int consistent_tail_ = 0;
  QTimer idle_;
  QList<QTextBlock> reformatted_;  // by Highlight, for its caller to repaint
};

}  // namespace quorvel
