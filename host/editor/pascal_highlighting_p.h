// SPDX-License-Identifier: MIT
// Object Pascal highlighting for a text document that may hold hundreds of thousands of lines:
// the lines on screen are coloured before they are painted, and the comment state each line
// starts in is worked out for the rest of the document in idle time.
#pragma once

#include <QObject>
#include <QTextBlock>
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

  // Gives the blocks from first to last its formats, working out the states before it first.
  void Highlight(const QTextBlock& first, const QTextBlock& last);
  // True once every block's state is worked out.
  bool Idle() const;

 private:
  void Changed(int position, int removed, int added);
  void Advance();
  // The state block starts in, after making the states of the blocks before it up to date.
  int StartState(const QTextBlock& block);
  // Scans block from start unless it is up to date; returns the state it ends in.
  int Update(QTextBlock block, int start, bool formatted);

  QTextDocument* document_;
  int clean_blocks_ = 0;  // the blocks before this number are up to date
  QTimer idle_;
};

}  // namespace quorvel
