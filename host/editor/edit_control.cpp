// SPDX-License-Identifier: MIT
#include "host/editor/edit_control.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "host/editor/pascal_highlighting_p.h"
#include "host/editor/pascal_syntax_p.h"

// The control keeps its name outside the namespace (its window class); what it uses is inside.
using namespace quorvel;

namespace {

// The end of a line whose end is not the main style: a LineEnd, in its line break's format.
constexpr int kLineEndProperty = QTextFormat::UserProperty + 1;

constexpr const std::array<char16_t, 4>& kStandIns = kStructuralStandIns;

// Each character of from in the text becomes the one at the same place in to.
void Exchange(QString& text, const std::array<char16_t, 4>& from,
              const std::array<char16_t, 4>& to) {
  const char16_t lowest = *std::min_element(from.begin(), from.end());
  QChar* const data = text.data();
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (data[i].unicode() < lowest) continue;
    const auto at = std::find(from.begin(), from.end(), data[i].unicode());
    if (at != from.end()) data[i] = QChar(to[static_cast<std::size_t>(at - from.begin())]);
  }
}

// Text as the document holds it: unpaired surrogates, which no file could keep, become U+FFFD,
// so that none is taken for a stand-in; then the structural characters become stand-ins.
QString Held(QString text) {
  QChar* const data = text.data();
  const qsizetype size = text.size();
  for (qsizetype i = 0; i < size; ++i) {
    if (!data[i].isSurrogate()) continue;
    if (data[i].isHighSurrogate() && i + 1 < size && data[i + 1].isLowSurrogate()) {
      ++i;
      continue;
    }
    data[i] = QChar::ReplacementCharacter;
  }
  Exchange(text, kStructuralCharacters, kStandIns);
  return text;
}

// Raw text of the document as the file holds it: block separators become "\n", and the
// stand-ins the characters they stand for.
QString Restored(QString raw) {
  raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  Exchange(raw, kStandIns, kStructuralCharacters);
  return raw;
}

// The line end that the break after block carries, if any.
std::optional<LineEnd> BreakEnd(const QTextBlock& block) {
  const QTextBlock next = block.next();
  if (!next.isValid()) return std::nullopt;
  const QVariant end = next.charFormat().property(kLineEndProperty);
  if (!end.isValid()) return std::nullopt;
  return static_cast<LineEnd>(end.toInt());
}

void SetBreakEnd(QTextDocument* document, const QTextBlock& block, std::optional<LineEnd> end) {
  if (!block.next().isValid()) return;
  QTextCharFormat format = block.next().charFormat();
  if (end.has_value()) {
    format.setProperty(kLineEndProperty, static_cast<int>(*end));
  } else {
    format.clearProperty(kLineEndProperty);
  }
  QTextCursor cursor(document);
  const int at = block.position() + block.length() - 1;
  cursor.setPosition(at);
  cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
  cursor.setCharFormat(format);
}

// The leading blanks and tabs of the line the cursor starts in, up to the cursor.
QString IndentationAt(const QTextCursor& cursor) {
  const QTextBlock block = cursor.document()->findBlock(cursor.selectionStart());
  const QString line = block.text();
  const qsizetype column = cursor.selectionStart() - block.position();
  qsizetype length = 0;
  while (length < column && (line[length] == u' ' || line[length] == u'\t')) ++length;
  return line.left(length);
}

// Characters of the document searched at a time by PositionAfter, first and at most.
constexpr int kFirstSearchWindow = 1 << 10;
constexpr int kLargestSearchWindow = 1 << 16;

constexpr int kGutterPadding = 4;  // pixels each side of the numbers
// How far right the current line's band reaches: the text layout's own "whole width".
constexpr qreal kBandRight = std::numeric_limits<int>::max() / 256;
constexpr int kSmallestPointSize = 4;
constexpr int kLargestZoomSteps = 60;

}  // namespace

QString quorvel::LineText(const QTextBlock& block) {
  QString text = block.text();
  Exchange(text, kStandIns, kStructuralCharacters);
  return text;
}

TEditControl::TEditControl(QWidget* parent) : QPlainTextEdit(parent), gutter_(new QWidget(this)) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont font(QStringLiteral("Monospace"));
  font.setStyleHint(QFont::TypeWriter);
  setFont(font);
  unzoomed_point_size_ = this->font().pointSizeF();
  FollowFont();

  gutter_->installEventFilter(this);
  connect(this, &QPlainTextEdit::blockCountChanged, this, &TEditControl::UpdateGutterWidth);
  // The numbers move with the text and change with the number of lines, which repaints the whole
  // text; a repaint within the text (a line typed in, the caret blinking) leaves them as they are,
  // and the current line's number is repainted where it changes.
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
    if (dy != 0) {
      gutter_->scroll(0, dy);
    } else if (rect.contains(viewport()->rect())) {
      gutter_->update();
    }
  });
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TEditControl::ShowCurrentLine);
  UpdateGutterWidth();
  current_line_ = textCursor();
}

void TEditControl::Load(QString text, const std::vector<OtherLineEnd>& other_line_ends) {
  Exchange(text, kStructuralCharacters, kStandIns);
  // setPlainText gives the whole text the caret's format, which may carry a line end.
  moveCursor(QTextCursor::Start);
  setCurrentCharFormat(QTextCharFormat());
  setPlainText(text);
  text = QString();

  QTextDocument* const document = this->document();
  document->setUndoRedoEnabled(false);  // the ends are part of what was loaded, not an edit
  for (const OtherLineEnd& other : other_line_ends) {
    SetBreakEnd(document, document->findBlockByNumber(static_cast<int>(other.line)), other.end);
  }
  document->setUndoRedoEnabled(true);
  document->setModified(false);
  carries_line_ends_ = !other_line_ends.empty();
}

void TEditControl::Reload(QString text, const std::vector<OtherLineEnd>& other_line_ends) {
  const QTextCursor caret = textCursor();
  const int line = caret.blockNumber();
  const int column = caret.positionInBlock();
  const int scrolled = verticalScrollBar()->value();
  Exchange(text, kStructuralCharacters, kStandIns);
  QTextDocument* const document = this->document();
  QTextCursor all(document);
  all.beginEditBlock();  // the document's: the text and every line end below are one undo step
  all.select(QTextCursor::Document);
  all.insertText(text, QTextCharFormat());
  text = QString();
  for (const OtherLineEnd& other : other_line_ends) {
    SetBreakEnd(document, document->findBlockByNumber(static_cast<int>(other.line)), other.end);
  }
  all.endEditBlock();
  // Undo may bring back the ends of the text replaced, so they are never forgotten.
  carries_line_ends_ = carries_line_ends_ || !other_line_ends.empty();
  const QTextBlock block = document->findBlockByNumber(std::min(line, document->blockCount() - 1));
  QTextCursor kept(block);
  kept.setPosition(block.position() + std::min(column, block.length() - 1));
  setTextCursor(kept);
  verticalScrollBar()->setValue(scrolled);
}

QString TEditControl::Text() const {
  // The raw text keeps non-breaking spaces, which toPlainText() would turn into blanks.
  return Restored(document()->toRawText());
}

std::function<QString(QString)> TEditControl::TextOfReader() const {
  return [](QString raw) { return Restored(std::move(raw)); };
}

std::vector<OtherLineEnd> TEditControl::OtherLineEnds() const {
  std::vector<OtherLineEnd> others;
  if (!carries_line_ends_) return others;
  qsizetype line = 0;
  for (QTextBlock block = document()->begin(); block.next().isValid(); block = block.next()) {
    if (const std::optional<LineEnd> end = BreakEnd(block)) others.push_back({line, *end});
    ++line;
  }
  return others;
}

void TEditControl::keyPressEvent(QKeyEvent* event) {
  // Alt with a key that no menu or shortcut took is a command that does not exist, not typing
  // (AltGr comes as a key of its own here, not as Alt).
  if (event->modifiers().testFlag(Qt::AltModifier) && !event->text().isEmpty()) {
    event->ignore();
    return;
  }
  // Ctrl++ (or Ctrl+=, the same key unshifted), Ctrl+- and Ctrl+0, on either keyboard part.
  if ((event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::ControlModifier) {
    switch (event->key()) {
      case Qt::Key_Plus:
      case Qt::Key_Equal:
        return Zoom(zoom_steps_ + 1);
      case Qt::Key_Minus:
        return Zoom(zoom_steps_ - 1);
      case Qt::Key_0:
        return Zoom(0);
      default:
        break;
    }
  }
  // A typed structural character would become structure: it goes in as its stand-in.
  if (const QString held = Held(event->text()); !isReadOnly() && held != event->text()) {
    QTextCursor cursor = textCursor();
    InsertLines(cursor, held);
    setTextCursor(cursor);
    ensureCursorVisible();
    event->accept();
    return;
  }
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Shift+Enter too: the line separator the widget would type only looks like a line break.
  const Qt::KeyboardModifiers others =
      event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  if (!enter || others != Qt::NoModifier || isReadOnly()) {
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  QTextCursor cursor = textCursor();
  InsertLines(cursor, QStringLiteral("\n") + IndentationAt(cursor));
  setTextCursor(cursor);
  ensureCursorVisible();
  event->accept();
}

void TEditControl::wheelEvent(QWheelEvent* event) {
  if ((event->modifiers() & Qt::ControlModifier) == 0 || event->angleDelta().y() == 0) {
    QPlainTextEdit::wheelEvent(event);
    return;
  }
  Zoom(zoom_steps_ + (event->angleDelta().y() > 0 ? 1 : -1));
  event->accept();
}

void TEditControl::Zoom(int steps) {
  const int smallest = kSmallestPointSize - static_cast<int>(unzoomed_point_size_);
  zoom_steps_ = std::clamp(steps, std::min(smallest, 0), kLargestZoomSteps);
  QFont zoomed = font();
  zoomed.setPointSizeF(unzoomed_point_size_ + zoom_steps_);
  setFont(zoomed);
}

void TEditControl::showEvent(QShowEvent* event) {
  // Highlighting waits until the text is seen: a document never shown (batch mode) needs none.
  if (highlighting_ == nullptr) highlighting_ = new PascalHighlighting(document());
  QPlainTextEdit::showEvent(event);
}

void TEditControl::paintEvent(QPaintEvent* event) {
  // The lines about to be painted are highlighted first; the rest of the document waits.
  if (highlighting_ != nullptr) {
    const auto [first, last] = VisibleBlocks();
    // Laid out again with new formats, each line is repainted on screen, as the text widget does
    // for a line whose text changed: this paint may be a grab's, off the screen.
    for (const QTextBlock& block : highlighting_->Highlight(first, last)) {
      const QRect row = blockBoundingGeometry(block).translated(contentOffset()).toAlignedRect();
      viewport()->update(0, row.top() - 1, viewport()->width(), row.height() + 2);
    }
  }
  // Under the text, as the text widget draws a full-width selection, but without its second
  // pass over the line's text clipped to the band.
  PaintCurrentLine(event->rect());
  QPlainTextEdit::paintEvent(event);
}

void TEditControl::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  const QRect area = contentsRect();
  gutter_->setGeometry(area.left(), area.top(), gutter_width_, area.height());
}

void TEditControl::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange) FollowFont();
}

bool TEditControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == gutter_ && event->type() == QEvent::Paint) {
    PaintGutter(static_cast<QPaintEvent*>(event)->rect());
    return true;
  }
  return QPlainTextEdit::eventFilter(watched, event);
}

std::pair<QTextBlock, QTextBlock> TEditControl::VisibleBlocks() const {
  const QTextBlock first = firstVisibleBlock();
  QTextBlock last = first;
  qreal top = blockBoundingGeometry(first).translated(contentOffset()).top();
  for (QTextBlock block = first; block.isValid() && top <= viewport()->height();
       block = block.next()) {
    last = block;
    top += blockBoundingRect(block).height();
  }
  return {first, last};
}

int TEditControl::GutterWidth() const {
  int digits = 1;
  for (int count = std::max(1, blockCount()); count >= 10; count /= 10) ++digits;
  return 2 * kGutterPadding + digits * fontMetrics().horizontalAdvance(QLatin1Char('9'));
}

void TEditControl::UpdateGutterWidth() {
  const int width = GutterWidth();
  if (width == gutter_width_) return;
  gutter_width_ = width;
  setViewportMargins(width, 0, 0, 0);
  const QRect area = contentsRect();
  gutter_->setGeometry(area.left(), area.top(), width, area.height());
}

void TEditControl::PaintGutter(const QRect& area) {
  QPainter painter(gutter_);
  painter.fillRect(area, palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::PlaceholderText));
  const int current = textCursor().blockNumber();
  const int right = gutter_->width() - kGutterPadding;
  const int bottom = std::min(area.bottom(), viewport()->height());
  QTextBlock block = firstVisibleBlock();
  if (!block.isValid()) return;
  qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
  bool bold = false;
  painter.setFont(font());
  // Row by row, as the text is laid out, from the first shown to the last the area reaches.
  for (; block.isValid() && top <= bottom; block = block.next()) {
    const qreal height = blockBoundingRect(block).height();
    if (block.isVisible() && top + height >= area.top()) {
      if (bold != (block.blockNumber() == current)) {
        bold = !bold;
        painter.setFont(bold ? gutter_bold_font_ : font());
      }
      painter.drawText(QRectF(0, top, right, gutter_row_height_), Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(block.blockNumber() + 1));
    }
    top += height;
  }
}

QRectF TEditControl::CurrentLineBand() const {
  const QTextCursor caret = textCursor();
  const QTextBlock block = caret.block();
  if (!block.isVisible()) return {};
  const QTextLayout* const layout = block.layout();
  const QTextLine line = layout->lineForTextPosition(caret.positionInBlock());
  if (!line.isValid()) return {};
  const QPointF at =
      blockBoundingGeometry(block).translated(contentOffset()).topLeft() + layout->position();
  QRectF band = line.rect().translated(at);
  band.setRight(kBandRight);
  band.setBottom(std::ceil(band.bottom()));
  return band;
}

void TEditControl::PaintCurrentLine(const QRect& area) {
  const QRectF band = CurrentLineBand() & QRectF(area);
  if (band.isEmpty()) return;
  QColor color = palette().color(QPalette::Highlight);
  color.setAlpha(28);
  QPainter painter(viewport());
  const QRect whole = band.toRect();
  if (QRectF(whole) == band) {
    painter.fillRect(whole, color);
    return;
  }
  // Between pixels, filled as a path, as the text widget fills a selection, to cover the same.
  QPainterPath path;
  path.addRect(band);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawPath(path);
}

void TEditControl::ShowCurrentLine() {
  const QTextCursor caret = textCursor();
  // Moving within a line, as typing does, changes neither its band nor its number.
  if (current_line_.block() == caret.block()) return;
  for (const QTextBlock& block : {current_line_.block(), caret.block()}) {
    if (!block.isValid()) continue;
    const QRect row = blockBoundingGeometry(block).translated(contentOffset()).toAlignedRect();
    viewport()->update(0, row.top(), viewport()->width(), row.height());
    gutter_->update(0, row.top(), gutter_->width(), row.height());
  }
  current_line_ = caret;
  current_line_.clearSelection();
}

// The tab stop and the gutter are measured in the font's characters.
void TEditControl::FollowFont() {
  setTabStopDistance(8 * fontMetrics().horizontalAdvance(QLatin1Char(' ')));
  gutter_bold_font_ = font();
  gutter_bold_font_.setBold(true);
  gutter_row_height_ = fontMetrics().height();
  if (gutter_ != nullptr) UpdateGutterWidth();
}

int TEditControl::PositionAfter(QString text) const {
  // The document holds these only in place of other characters, never as themselves.
  for (const char16_t stand_in : kStandIns) {
    if (text.contains(QChar(stand_in))) return -1;
  }
  Exchange(text, kStructuralCharacters, kStandIns);
  // The document's own form: a paragraph separator between blocks, as a selection gives it.
  text.replace(u'\n', QChar::ParagraphSeparator);
  // The document's text is gathered block by block and searched whenever a window's worth has
  // come together, the text's length less one kept for the next search, so that a text across
  // two windows is found too. Each character is copied and searched about once, on one long
  // line as on many short ones, and the document is never copied whole. The windows start
  // small, as the text looked for is mostly near the start.
  const qsizetype overlap = std::max<qsizetype>(text.size() - 1, 0);
  QString window;
  qsizetype window_at = 0;  // the document position of the window's first character
  qsizetype window_size = kFirstSearchWindow;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    window += block.text();
    const bool last = !block.next().isValid();
    if (!last) window += QChar::ParagraphSeparator;  // between blocks, as a selection has it
    // At least twice the text, so that what is kept is never most of what is searched.
    if (!last && window.size() < std::max(window_size, 2 * text.size())) continue;
    const qsizetype at = window.indexOf(text);
    if (at >= 0) return static_cast<int>(window_at + at + text.size());
    const qsizetype kept = std::min(overlap, window.size());
    window_at += window.size() - kept;
    window.remove(0, window.size() - kept);
    window_size = std::min<qsizetype>(2 * window_size, kLargestSearchWindow);
  }
  return -1;
}

void TEditControl::insertFromMimeData(const QMimeData* source) {
  if (source == nullptr || !source->hasText() || isReadOnly()) return;
  const QString text = Held(WithNewlines(source->text()));
  QTextCursor cursor = textCursor();
  InsertLines(cursor, text);
  setTextCursor(cursor);
  ensureCursorVisible();
}

QMimeData* TEditControl::createMimeDataFromSelection() const {
  auto* data = new QMimeData;  // owned by the caller
  data->setText(Restored(textCursor().selectedText()));
  return data;
}

void TEditControl::InsertLines(QTextCursor& cursor, const QString& text) {
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  const int start = cursor.position();
  // At the end of a line that holds text, the new lines go after it and it keeps its end; on a
  // blank line they go before it, and its break, after them, is already where it belongs.
  const std::optional<LineEnd> end =
      cursor.atBlockEnd() && !cursor.atBlockStart() ? BreakEnd(cursor.block()) : std::nullopt;
  // A plain format, so that no new break takes on the end of the break before it.
  cursor.insertText(text, QTextCharFormat());
  if (end.has_value() && text.contains(u'\n')) {
    // The line the caret was in keeps its end; the last new line, which now ends in that
    // break, takes the main style.
    SetBreakEnd(document(), document()->findBlock(start), end);
    SetBreakEnd(document(), cursor.block(), std::nullopt);
  }
  cursor.endEditBlock();
}
