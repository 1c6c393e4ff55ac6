// SPDX-License-Identifier: MIT
// The editor's text control: a file's text, exactly as it was loaded or typed.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QTextBlock>
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "host/files/source_file.h"

namespace quorvel {
class PascalHighlighting;

// Characters that the text document makes structure of: the line separator breaks the line it
// is in, the paragraph separator and the frame marks start a new block. The control holds them
// through stand-ins.
inline constexpr std::array<char16_t, 4> kStructuralCharacters = {0x2028, 0x2029, 0xFDD0, 0xFDD1};
// What the document holds for each of them, in the same order: low surrogates without a high one
// before them, which no text that can be saved holds, so that no character of the user's is ever
// taken for one.
inline constexpr std::array<char16_t, 4> kStructuralStandIns = {0xDFFC, 0xDFFD, 0xDFFE, 0xDFFF};
// A line of the document as its file holds it: the stand-ins become their characters again, so
// that the text is valid UTF-16, as a regular expression needs.
QString LineText(const QTextBlock& block);
}  // namespace quorvel

// The source editor control, with Object Pascal highlighting once it is shown, line numbers, the
// caret's line marked, zoom, and Enter keeping the line's indentation. Declared outside
// any namespace: its window class, the contract's kEditControlClass, is its name.
//
// It carries a file's text exactly. Characters that the text widget would turn into structure
// (U+2028, U+2029, U+FDD0, U+FDD1), loaded, typed or pasted, are held as stand-ins and come back
// as themselves. The stand-ins are unpaired UTF-16 surrogates, which no text read, typed or pasted
// can hold (a pasted one becomes U+FFFD, as it could not be saved), so every other character,
// private use ones included, is held as itself. A line whose end is not the document's main
// style carries its own end on its line break, through edits and undo; lines the user adds take
// the main style.
class TEditControl final : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TEditControl(QWidget* parent = nullptr);

  // Shows text ("\n" between lines, no unpaired surrogate) as an unmodified document without undo
  // history; the lines in other_line_ends keep those ends. The text is taken, so that its memory
  // goes at once.
  void Load(QString text, const std::vector<quorvel::OtherLineEnd>& other_line_ends);
  // Replaces the whole text as Load does, but as one edit that Undo takes back, and with the caret
  // kept on its line (and column, where the line is long enough) and the view where it was.
  void Reload(QString text, const std::vector<quorvel::OtherLineEnd>& other_line_ends);
  // The text with "\n" line breaks, every character as it was loaded or typed.
  QString Text() const;
  // A function that turns the document's raw text, as QTextDocument::toRawText() or a selection
  // gives it, into the text Text() would give (block separators become "\n", stand-ins the
  // characters they stand for), as the document is now; callable later and on any thread.
  std::function<QString(QString)> TextOfReader() const;
  // The lines that end otherwise than the main style, as Load was given them and edits moved them.
  std::vector<quorvel::OtherLineEnd> OtherLineEnds() const;
  // The position just after the first place the text ("\n" between lines) is found, as Text()
  // holds it, or -1; found line by line, without a copy of the document.
  int PositionAfter(QString text) const;

  // Makes the font zoom steps points larger (smaller when negative) than at the start; 0 restores
  // it.
  void Zoom(int steps);
  int ZoomSteps() const { return zoom_steps_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // CR LF and lone CR in pasted text become one line break each; one undo takes it all back.
  void insertFromMimeData(const QMimeData* source) override;
  QMimeData* createMimeDataFromSelection() const override;

 private:
  // Inserts text ("\n" between lines, stand-ins in place) at the cursor, replacing its selection.
  void InsertLines(QTextCursor& cursor, const QString& text);
  // The blocks from the first shown to the last shown, at least partly.
  std::pair<QTextBlock, QTextBlock> VisibleBlocks() const;
  int GutterWidth() const;
  void UpdateGutterWidth();
  void PaintGutter(const QRect& area);
  // The band across the caret's line, in viewport coordinates; empty when it is not laid out.
  QRectF CurrentLineBand() const;
  void PaintCurrentLine(const QRect& area);
  // Repaints the band and the bold number where the caret's line was and where it is now.
  void ShowCurrentLine();
  void FollowFont();

  bool carries_line_ends_ = false;                       // some line break has its own end
  quorvel::PascalHighlighting* highlighting_ = nullptr;  // owned by the document, once shown
  QWidget* gutter_;                                      // the line numbers, owned by this
  QFont gutter_bold_font_;                               // the current line's number
  int gutter_row_height_ = 0;
  int gutter_width_ = 0;
  QTextCursor current_line_;  // in the line whose band and number were last shown
  qreal unzoomed_point_size_;
  int zoom_steps_ = 0;
};
