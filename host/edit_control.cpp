/*
 * A non-wrapping monospace QPlainTextEdit that highlights Object Pascal, reads its text back with
 * plain newlines, and pastes only text. The highlighter scans each block with ScanPascalLine,
 * starting from the state the previous block ended in, so a comment or string that spans lines
 * carries on into the next block.
 */
#include <QMimeData>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTextDocument>

#include "host.h"
#include "pascal_syntax.h"

namespace {

QTextCharFormat Format(const QColor& color, bool bold, bool italic) {
  QTextCharFormat format;
  format.setForeground(color);
  if (bold) format.setFontWeight(QFont::Bold);
  format.setFontItalic(italic);
  return format;
}

class PascalHighlighter final : public QSyntaxHighlighter {
 public:
  explicit PascalHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

 protected:
  void highlightBlock(const QString& text) override {
    // previousBlockState is -1 for the first block and for a block never highlighted, and such a
    // block starts in code.
    const int previous = previousBlockState();
    const auto start = previous < 0 ? PascalState::Code : static_cast<PascalState>(previous);
    const PascalLine line = ScanPascalLine(text, start);
    for (const PascalSpan& span : line.spans) {
      setFormat(static_cast<int>(span.start), static_cast<int>(span.length), FormatOf(span.token));
    }
    // Storing the end state makes Qt highlight the next block again when this state changes, for
    // example when a comment opened here now runs on.
    setCurrentBlockState(static_cast<int>(line.end_state));
  }

 private:
  // The formats are built once, on first use. Keyword, and any token not listed in the switch,
  // falls through to the keyword format.
  static const QTextCharFormat& FormatOf(PascalToken token) {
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
};

}  // namespace

TEditControl::TEditControl(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont font(QStringLiteral("Monospace"));
  font.setStyleHint(QFont::TypeWriter);
  setFont(font);
  // Tab stops fall every eight space widths of the current font.
  setTabStopDistance(8 * fontMetrics().horizontalAdvance(QLatin1Char(' ')));
  new PascalHighlighter(document());  // owned by the document
}

QString TEditControl::Text() const {
  // The raw text keeps non-breaking spaces, which toPlainText() would turn into blanks.
  QString text = document()->toRawText();
  // Block and line separators of the raw text become \n, so callers see one kind of line end.
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return text.replace(QChar::LineSeparator, QLatin1Char('\n'));
}

void TEditControl::insertFromMimeData(const QMimeData* source) {
  // Only the text form of a paste or drop is used. A source without text inserts nothing.
  if (source == nullptr || !source->hasText()) return;
  QTextCursor cursor = textCursor();
  // The edit block makes the whole paste undo in one step.
  cursor.beginEditBlock();
  cursor.insertText(WithNewlines(source->text()));
  cursor.endEditBlock();
  setTextCursor(cursor);
  ensureCursorVisible();
}
