#include "host/editor/edit_control.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <algorithm>
#include <optional>
#include <vector>

#include "host/editor/pascal_syntax_p.h"

// The control keeps its name outside the namespace (its window class); what it uses is inside.
using namespace quorvel;

namespace {

// Characters that the text document makes structure of: the line separator breaks the line it
// is in, the paragraph separator and the frame marks start a new block.
constexpr std::array<char16_t, 4> kStructural = {0x2028, 0x2029, 0xFDD0, 0xFDD1};
constexpr char16_t kPrivateUseFirst = 0xE000;
constexpr char16_t kPrivateUseLast = 0xF8FF;
// The end of a line whose end is not the main style: a LineEnd, in its line break's format.
constexpr int kLineEndProperty = QTextFormat::UserProperty + 1;

struct TextSurvey {
  bool structural = false;
  std::array<char16_t, 4> unused_private_use{};  // zeros when fewer than four are unused
};

TextSurvey Survey(QStringView text) {
  TextSurvey survey;
  std::vector<bool> used(kPrivateUseLast - kPrivateUseFirst + 1);
  for (const QChar c : text) {
    if (c.unicode() < kStructural.front()) continue;
    if (c.unicode() >= kPrivateUseFirst && c.unicode() <= kPrivateUseLast) {
      used[c.unicode() - kPrivateUseFirst] = true;
    } else if (std::find(kStructural.begin(), kStructural.end(), c.unicode()) !=
               kStructural.end()) {
      survey.structural = true;
    }
  }
  std::array<char16_t, 4> chosen{};
  std::size_t count = 0;
  for (std::size_t i = 0; i < used.size() && count < chosen.size(); ++i) {
    if (!used[i]) chosen[count++] = static_cast<char16_t>(kPrivateUseFirst + i);
  }
  if (count == chosen.size()) survey.unused_private_use = chosen;
  return survey;
}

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

// Raw text of the document as the file holds it: block separators become "\n", and the
// stand-ins the characters they stand for.
QString Restored(QString raw, const std::array<char16_t, 4>& stand_ins) {
  raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  if (stand_ins[0] != 0) Exchange(raw, stand_ins, kStructural);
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
    const int previous = previousBlockState();
    const auto start = previous < 0 ? PascalState::Code : static_cast<PascalState>(previous);
    const PascalLine line = ScanPascalLine(text, start);
    for (const PascalSpan& span : line.spans) {
      setFormat(static_cast<int>(span.start), static_cast<int>(span.length), FormatOf(span.token));
    }
    setCurrentBlockState(static_cast<int>(line.end_state));
  }

 private:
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
  setTabStopDistance(8 * fontMetrics().horizontalAdvance(QLatin1Char(' ')));
  stand_ins_ = Survey(QString()).unused_private_use;
}

bool TEditControl::Load(QString text, const std::vector<OtherLineEnd>& other_line_ends) {
  const TextSurvey survey = Survey(text);
  if (survey.structural && survey.unused_private_use[0] == 0) return false;
  stand_ins_ = survey.unused_private_use;
  if (survey.structural) Exchange(text, kStructural, stand_ins_);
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
  return true;
}

QString TEditControl::Text() const {
  // The raw text keeps non-breaking spaces, which toPlainText() would turn into blanks.
  return Restored(document()->toRawText(), stand_ins_);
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
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Shift+Enter too: the line separator the widget would type only looks like a line break.
  const Qt::KeyboardModifiers others =
      event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  if (!enter || others != Qt::NoModifier || isReadOnly()) {
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  QTextCursor cursor = textCursor();
  InsertLines(cursor, QStringLiteral("\n"));
  setTextCursor(cursor);
  ensureCursorVisible();
  event->accept();
}

void TEditControl::showEvent(QShowEvent* event) {
  // Highlighting waits until the text is seen: a document never shown (batch mode) needs none.
  if (!highlighted_) new PascalHighlighter(document());  // owned by the document
  highlighted_ = true;
  QPlainTextEdit::showEvent(event);
}

void TEditControl::insertFromMimeData(const QMimeData* source) {
  if (source == nullptr || !source->hasText() || isReadOnly()) return;
  QString text = WithNewlines(source->text());
  if (stand_ins_[0] != 0) Exchange(text, kStructural, stand_ins_);
  QTextCursor cursor = textCursor();
  InsertLines(cursor, text);
  setTextCursor(cursor);
  ensureCursorVisible();
}

QMimeData* TEditControl::createMimeDataFromSelection() const {
  auto* data = new QMimeData;  // owned by the caller
  data->setText(Restored(textCursor().selectedText(), stand_ins_));
  return data;
}

void TEditControl::InsertLines(QTextCursor& cursor, const QString& text) {
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  const int start = cursor.position();
  const std::optional<LineEnd> end = cursor.atBlockEnd() ? BreakEnd(cursor.block()) : std::nullopt;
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
