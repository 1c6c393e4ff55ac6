// SPDX-License-Identifier: MIT
// The find bar under the editor: find, find next and previous, replace and replace all.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QTextCursor>
#include <QWidget>
#include <array>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextDocument;

namespace quorvel {

struct FindQuery {
  QString text;
  bool match_case = false;
  bool whole_words = false;
  bool regular_expression = false;
};

// The query as one pattern; nullopt with error set when a regular expression does not compile.
std::optional<QRegularExpression> FindPattern(const FindQuery& query, QString& error);

// The next match of pattern after from (before it, backward), within one line; a null cursor when
// there is none. Empty matches are passed over: they would stop find next and replace all where
// they are.
QTextCursor FindMatch(const QTextDocument& document, const QRegularExpression& pattern,
                      const QTextCursor& from, bool backward);

// What replaces a match: replacement, with \0..\9 the match's groups when expand is true.
QString ReplacementFor(const QRegularExpressionMatch& match, const QString& replacement,
                       bool expand);

// Replaces every match in the document as one undo step, editing through the document's cursor
// so that the rest of the text (and its line breaks' formats) stays as it was. Returns the count.
int ReplaceAllMatches(QTextDocument& document, const QRegularExpression& pattern,
                      const QString& replacement, bool expand);

// A bar of the editor window (in a tool bar, so the editor stays the window's direct child).
class FindBar final : public QWidget {
  Q_OBJECT

 public:
  explicit FindBar(QPlainTextEdit* editor, QWidget* parent = nullptr);

  // Shows the bar with the selection, or else the word at the caret, as the text to find.
  void Open(bool with_replace);
  // Escape does the same: hides the bar and gives the focus back to the editor.
  void Close();
  // With nothing to find yet, these open the bar instead.
  bool FindNext() { return Find(false); }
  bool FindPrevious() { return Find(true); }
  // Replaces the selection when it is a match, then finds the next one.
  bool ReplaceOne();
  int ReplaceAll();

  QLineEdit* FindEdit() const { return find_edit_; }
  QLineEdit* ReplaceEdit() const { return replace_edit_; }
  void SetQuery(const FindQuery& query);
  // What the last action said: not found, wrapped around, a bad pattern, how many replaced.
  QString Message() const;

 signals:
  void Closed();
  // Each time the bar's message changes, also while the bar is hidden (F3 with the bar closed).
  void Said(const QString& message);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Shift+Enter in the find edit finds backward; Undo in either edit right after Replace All
  // takes the replacements back.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  FindQuery Query() const;
  std::optional<QRegularExpression> Pattern();
  bool Find(bool backward);
  bool EditableOrSay();
  void Say(const QString& message);
  void ShowReplaceRow(bool shown);

  QPlainTextEdit* editor_ = nullptr;
  QLineEdit* find_edit_ = nullptr;
  QLineEdit* replace_edit_ = nullptr;
  QCheckBox* match_case_ = nullptr;
  QCheckBox* whole_words_ = nullptr;
  QCheckBox* regular_expression_ = nullptr;
  std::array<QWidget*, 4> replace_row_{};
  QLabel* message_ = nullptr;
  bool replaced_all_ = false;  // Replace All was the last thing done from the bar
};

}  // namespace quorvel
