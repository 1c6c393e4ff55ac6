// SPDX-License-Identifier: MIT
#include "host/editor/find_bar.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <limits>
#include <utility>

#include "host/editor/edit_control.h"

namespace quorvel {
namespace {

// Line breaks and the characters that the text document would make structure of; the editor
// holds the latter through stand-ins, so a replacement must not bring either in raw.
bool HoldsStructure(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) {
    const char16_t code = c.unicode();
    return code == u'\n' || code == u'\r' ||
           std::find(kStructuralCharacters.begin(), kStructuralCharacters.end(), code) !=
               kStructuralCharacters.end();
  });
}

QRegularExpressionMatch MatchAt(const QRegularExpression& pattern, const QTextCursor& found) {
  const QTextBlock block = found.document()->findBlock(found.selectionStart());
  return pattern.match(LineText(block), found.selectionStart() - block.position(),
                       QRegularExpression::NormalMatch,
                       QRegularExpression::AnchorAtOffsetMatchOption);
}

}  // namespace

std::optional<QRegularExpression> FindPattern(const FindQuery& query, QString& error) {
  const QString text =
      query.regular_expression ? query.text : QRegularExpression::escape(query.text);
  // A match of no length is never one to find (it would stop find next and replace all where it
  // is): the matcher itself passes over such places, far faster on a long line than a step past
  // each one.
  QString prefix = QStringLiteral("(*NOTEMPTY)");
  QString source = text;
  if (query.whole_words) {
    prefix += QStringLiteral("\\b(?:");
    source += QStringLiteral(")\\b");
  }
  QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
  if (!query.match_case) options |= QRegularExpression::CaseInsensitiveOption;
  QRegularExpression pattern(prefix + source, options);
  if (!pattern.isValid()) {
    // Where in the text the user wrote.
    const qsizetype at =
        std::clamp(pattern.patternErrorOffset() - prefix.size(), qsizetype{0}, text.size());
    error =
        QStringLiteral("Bad regular expression: %1 (at %2).").arg(pattern.errorString()).arg(at);
    return std::nullopt;
  }
  return pattern;
}

namespace {

// One line's text as its file holds it, and the pattern's matches in it. The lines are matched
// without the document's stand-ins, which a regular expression would take for broken text; a
// no-break space stays itself. The text is checked as UTF-16 once here: each match would
// otherwise check it again from where it starts to the line's end, and a search that goes from
// match to match through a long line would grow with the square of its length. Matches of no
// length are passed over: they would stop find next and replace all where they are.
class LineMatches {
 public:
  LineMatches(const QRegularExpression& pattern, const QTextBlock& block)
      : pattern_(pattern), text_(LineText(block)) {
    if (QStringView(text_).isValidUtf16()) {
      options_ = QRegularExpression::DontCheckSubjectStringMatchOption;
    }
  }

  // Matches one after the other from offset, as a global match goes: after a match of no length
  // at a place, one with length is tried there before the next place.
  QRegularExpressionMatchIterator From(qsizetype offset) const {
    // A place between the halves of a pair is no character's start.
    if (offset > 0 && offset < text_.size() && text_[offset].isLowSurrogate() &&
        text_[offset - 1].isHighSurrogate()) {
      ++offset;
    }
    return pattern_.globalMatch(text_, offset, QRegularExpression::NormalMatch, options_);
  }

  // The first match with length that starts at or after offset.
  QRegularExpressionMatch First(qsizetype offset) const {
    for (QRegularExpressionMatchIterator matches = From(offset); matches.hasNext();) {
      QRegularExpressionMatch match = matches.next();
      if (match.capturedLength() > 0) return match;
    }
    return {};
  }

  // The last match with length of those from the line's start that starts before offset.
  QRegularExpressionMatch LastBefore(qsizetype offset) const {
    QRegularExpressionMatch last;
    for (QRegularExpressionMatchIterator matches = From(0); matches.hasNext();) {
      QRegularExpressionMatch match = matches.next();
      if (match.capturedStart() >= offset) break;
      if (match.capturedLength() > 0) last = std::move(match);
    }
    return last;
  }

 private:
  const QRegularExpression& pattern_;
  QString text_;
  QRegularExpression::MatchOptions options_;
};

QTextCursor Selection(const QTextBlock& block, const QRegularExpressionMatch& match) {
  QTextCursor found(block);
  found.setPosition(block.position() + static_cast<int>(match.capturedStart()));
  found.setPosition(block.position() + static_cast<int>(match.capturedEnd()),
                    QTextCursor::KeepAnchor);
  return found;
}

}  // namespace

// The first match that starts at or after from's end (backward: the last that starts before
// from's start), line by line; each line's text is taken once and gone through once.
QTextCursor FindMatch(const QTextDocument& document, const QRegularExpression& pattern,
                      const QTextCursor& from, bool backward) {
  const int position = backward ? from.selectionStart() : from.selectionEnd();
  QTextBlock block = document.findBlock(position);
  qsizetype offset = position - block.position();
  while (block.isValid()) {
    const LineMatches line(pattern, block);
    const QRegularExpressionMatch match = backward ? line.LastBefore(offset) : line.First(offset);
    if (match.hasMatch()) return Selection(block, match);
    block = backward ? block.previous() : block.next();
    offset = backward ? std::numeric_limits<qsizetype>::max() : 0;
  }
  return {};
}

QString ReplacementFor(const QRegularExpressionMatch& match, const QString& replacement,
                       bool expand) {
  if (!expand) return replacement;
  QString result;
  for (qsizetype i = 0; i < replacement.size(); ++i) {
    const QChar c = replacement.at(i);
    if (c != u'\\' || i + 1 == replacement.size()) {
      result += c;
      continue;
    }
    const QChar next = replacement.at(++i);
    if (next.isDigit()) {
      result += match.captured(next.digitValue());
    } else if (next == u'\\') {
      result += next;
    } else {
      result += c;
      result += next;
    }
  }
  return result;
}

int ReplaceAllMatches(QTextDocument& document, const QRegularExpression& pattern,
                      const QString& replacement, bool expand) {
  QTextCursor edit(&document);
  edit.beginEditBlock();  // the document's: every edit below is one undo step
  int count = 0;
  // Each line's matches are found in its text as it was, once; the edits go in from the first
  // to the last, each moved by what those before it added or took away.
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const LineMatches line(pattern, block);
    const int start = block.position();
    qsizetype shift = 0;
    for (QRegularExpressionMatchIterator matches = line.From(0); matches.hasNext();) {
      const QRegularExpressionMatch match = matches.next();
      if (match.capturedLength() == 0) continue;
      const QString text = ReplacementFor(match, replacement, expand);
      edit.setPosition(start + static_cast<int>(match.capturedStart() + shift));
      edit.setPosition(start + static_cast<int>(match.capturedEnd() + shift),
                       QTextCursor::KeepAnchor);
      // A plain format: the text must not take on a line break's own end.
      edit.insertText(text, QTextCharFormat());
      shift += text.size() - match.capturedLength();
      ++count;
    }
  }
  edit.endEditBlock();
  return count;
}

FindBar::FindBar(QPlainTextEdit* editor, QWidget* parent) : QWidget(parent), editor_(editor) {
  find_edit_ = new QLineEdit(this);
  replace_edit_ = new QLineEdit(this);
  match_case_ = new QCheckBox(QStringLiteral("Match &case"), this);
  whole_words_ = new QCheckBox(QStringLiteral("&Whole words"), this);
  regular_expression_ = new QCheckBox(QStringLiteral("Re&gular expression"), this);
  message_ = new QLabel(this);
  auto* find_label = new QLabel(QStringLiteral("F&ind:"), this);
  find_label->setBuddy(find_edit_);
  auto* previous = new QPushButton(QStringLiteral("&Previous"), this);
  auto* next = new QPushButton(QStringLiteral("&Next"), this);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  connect(previous, &QPushButton::clicked, this, &FindBar::FindPrevious);
  connect(next, &QPushButton::clicked, this, &FindBar::FindNext);
  connect(close, &QPushButton::clicked, this, &FindBar::Close);
  connect(find_edit_, &QLineEdit::returnPressed, this, &FindBar::FindNext);
  find_edit_->installEventFilter(this);
  replace_edit_->installEventFilter(this);
  for (QLineEdit* edit : {find_edit_, replace_edit_}) {
    connect(edit, &QLineEdit::textEdited, this, [this] { replaced_all_ = false; });
  }

  auto* replace_label = new QLabel(QStringLiteral("Replace wi&th:"), this);
  replace_label->setBuddy(replace_edit_);
  auto* replace = new QPushButton(QStringLiteral("&Replace"), this);
  auto* replace_all = new QPushButton(QStringLiteral("Replace &All"), this);
  connect(replace, &QPushButton::clicked, this, &FindBar::ReplaceOne);
  connect(replace_all, &QPushButton::clicked, this, &FindBar::ReplaceAll);
  connect(replace_edit_, &QLineEdit::returnPressed, this, &FindBar::ReplaceOne);
  replace_row_ = {replace_label, replace_edit_, replace, replace_all};

  // The edits one above the other, their buttons beside them, the options and what was found
  // below.
  auto* options = new QHBoxLayout;
  options->addWidget(match_case_);
  options->addWidget(whole_words_);
  options->addWidget(regular_expression_);
  options->addWidget(message_);
  options->addStretch(1);
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setVerticalSpacing(2);
  layout->addWidget(find_label, 0, 0);
  layout->addWidget(find_edit_, 0, 1);
  layout->addWidget(previous, 0, 2);
  layout->addWidget(next, 0, 3);
  layout->addWidget(close, 0, 4);
  layout->addWidget(replace_label, 1, 0);
  layout->addWidget(replace_edit_, 1, 1);
  layout->addWidget(replace, 1, 2);
  layout->addWidget(replace_all, 1, 3);
  layout->addLayout(options, 2, 0, 1, 5);
  layout->setColumnStretch(1, 1);
  ShowReplaceRow(false);
  Say(QString());
}

void FindBar::Open(bool with_replace) {
  QTextCursor cursor = editor_->textCursor();
  if (!cursor.hasSelection()) cursor.select(QTextCursor::WordUnderCursor);
  const QString selected = cursor.selectedText();
  // A selection of several lines is no text to find in one line.
  if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator)) {
    find_edit_->setText(regular_expression_->isChecked() ? QRegularExpression::escape(selected)
                                                         : selected);
  }
  ShowReplaceRow(with_replace);
  Say(QString());
  show();
  parentWidget()->show();  // the tool bar that holds the bar
  find_edit_->setFocus();
  find_edit_->selectAll();
}

void FindBar::Close() {
  parentWidget()->hide();
  editor_->setFocus();
  emit Closed();
}

void FindBar::SetQuery(const FindQuery& query) {
  find_edit_->setText(query.text);
  match_case_->setChecked(query.match_case);
  whole_words_->setChecked(query.whole_words);
  regular_expression_->setChecked(query.regular_expression);
}

QString FindBar::Message() const {
  return message_->text();
}

void FindBar::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    Close();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  if (watched == find_edit_ && enter && key->modifiers().testFlag(Qt::ShiftModifier)) {
    FindPrevious();
    return true;
  }
  if (replaced_all_ && key->matches(QKeySequence::Undo)) {
    replaced_all_ = false;
    editor_->undo();
    Say(QStringLiteral("Replace All undone."));
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

FindQuery FindBar::Query() const {
  return {find_edit_->text(), match_case_->isChecked(), whole_words_->isChecked(),
          regular_expression_->isChecked()};
}

std::optional<QRegularExpression> FindBar::Pattern() {
  if (find_edit_->text().isEmpty()) {
    Say(QString());
    return std::nullopt;
  }
  QString error;
  std::optional<QRegularExpression> pattern = FindPattern(Query(), error);
  if (!pattern) Say(error);
  return pattern;
}

bool FindBar::Find(bool backward) {
  if (find_edit_->text().isEmpty()) {
    Open(false);
    return false;
  }
  const std::optional<QRegularExpression> pattern = Pattern();
  if (!pattern) return false;
  const QTextDocument& document = *editor_->document();
  QTextCursor found = FindMatch(document, *pattern, editor_->textCursor(), backward);
  QString message;
  if (found.isNull()) {
    QTextCursor restart = editor_->textCursor();
    restart.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    found = FindMatch(document, *pattern, restart, backward);
    message = backward ? QStringLiteral("Passed the start; continued from the end.")
                       : QStringLiteral("Passed the end; continued from the start.");
  }
  if (found.isNull()) {
    Say(QStringLiteral("Not found: %1").arg(find_edit_->text()));
    return false;
  }
  editor_->setTextCursor(found);
  editor_->ensureCursorVisible();
  Say(message);
  return true;
}

bool FindBar::EditableOrSay() {
  if (editor_->isReadOnly()) {
    Say(QStringLiteral("The document is read-only."));
    return false;
  }
  if (HoldsStructure(replace_edit_->text())) {
    Say(QStringLiteral("The replacement holds a line break or separator; it cannot go in a line."));
    return false;
  }
  return true;
}

bool FindBar::ReplaceOne() {
  const std::optional<QRegularExpression> pattern = Pattern();
  if (!pattern || !EditableOrSay()) return false;
  QTextCursor selection = editor_->textCursor();
  if (selection.hasSelection()) {
    QTextCursor from = selection;
    from.setPosition(selection.selectionStart());
    const QTextCursor match = FindMatch(*editor_->document(), *pattern, from, false);
    if (!match.isNull() && match.selectionStart() == selection.selectionStart() &&
        match.selectionEnd() == selection.selectionEnd()) {
      const QString text = ReplacementFor(MatchAt(*pattern, match), replace_edit_->text(),
                                          regular_expression_->isChecked());
      selection.insertText(text, QTextCharFormat());
      editor_->setTextCursor(selection);
    }
  }
  return FindNext();
}

int FindBar::ReplaceAll() {
  const std::optional<QRegularExpression> pattern = Pattern();
  if (!pattern || !EditableOrSay()) return 0;
  const int count = ReplaceAllMatches(*editor_->document(), *pattern, replace_edit_->text(),
                                      regular_expression_->isChecked());
  replaced_all_ = count > 0;
  Say(count == 0 ? QStringLiteral("Not found: %1").arg(find_edit_->text())
                 : QStringLiteral("Replaced %1.")
                       .arg(count == 1 ? QStringLiteral("1 match")
                                       : QStringLiteral("%1 matches").arg(count)));
  return count;
}

void FindBar::Say(const QString& message) {
  message_->setText(message);
  message_->setVisible(!message.isEmpty());
  emit Said(message);
}

void FindBar::ShowReplaceRow(bool shown) {
  for (QWidget* widget : replace_row_) widget->setVisible(shown);
}

}  // namespace quorvel
