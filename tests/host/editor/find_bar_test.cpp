// SPDX-License-Identifier: MIT
// The find bar of the editor window: what it finds, what it replaces, and what it leaves alone.
#include "host/editor/find_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <sstream>
#include <string>
#include <vector>

#include "host/editor/edit_window.h"

namespace quorvel {
namespace {

// Every match from the start, as "offset:text", in order; backward, every match from the end, in
// the order found.
std::string AllMatches(QTextDocument& document, const FindQuery& query, bool backward = false) {
  QString error;
  const std::optional<QRegularExpression> pattern = FindPattern(query, error);
  if (!pattern) return "error: " + error.toStdString();
  std::string found;
  QTextCursor at(&document);
  if (backward) at.movePosition(QTextCursor::End);
  for (;;) {
    at = FindMatch(document, *pattern, at, backward);
    if (at.isNull()) return found;
    if (!found.empty()) found += ' ';
    found += std::to_string(at.selectionStart()) + ':' + at.selectedText().toStdString();
  }
}

// The words of a list of matches, last first.
std::string Reversed(const std::string& matches) {
  std::vector<std::string> words;
  std::istringstream in(matches);
  for (std::string word; in >> word;) words.push_back(word);
  std::string reversed;
  for (auto word = words.rbegin(); word != words.rend(); ++word) {
    if (!reversed.empty()) reversed += ' ';
    reversed += *word;
  }
  return reversed;
}

TEST(FindPattern, FindsWhatEachOptionAsksFor) {
  QTextDocument document(QStringLiteral("Color colour COLOR Colored\nx := Color + a.b;"));
  const struct {
    const char* name;
    FindQuery query;
    const char* found;
  } cases[] = {
      {"any case", {QStringLiteral("color")}, "0:Color 13:COLOR 19:Color 32:Color"},
      {"match case", {QStringLiteral("Color"), true}, "0:Color 19:Color 32:Color"},
      {"whole words", {QStringLiteral("color"), false, true}, "0:Color 13:COLOR 32:Color"},
      {"a dot is a dot", {QStringLiteral("a.b")}, "40:a.b"},
      {"regular expression",
       {QStringLiteral("colou?r\\b"), false, false, true},
       "0:Color 6:colour 13:COLOR 32:Color"},
      {"whole words of a regular expression",
       {QStringLiteral("c\\w+"), true, true, true},
       "6:colour"},
      {"empty matches are passed over", {QStringLiteral("x*"), false, false, true}, "27:x"},
      {"not in the text", {QStringLiteral("Colour"), true}, ""},
      {"a bad regular expression",
       {QStringLiteral("(Color"), false, false, true},
       "error: Bad regular expression: missing closing parenthesis (at 6)."},
      {"the place of the fault in the text written, also for whole words",
       {QStringLiteral("(Color"), false, true, true},
       "error: Bad regular expression: missing closing parenthesis (at 6)."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AllMatches(document, c.query), c.found) << c.name;
    if (std::string(c.found).rfind("error", 0) != 0) {
      EXPECT_EQ(AllMatches(document, c.query, true), Reversed(c.found)) << c.name << ", backward";
    }
  }
}

// A pattern that matches empty finds only its matches with length, both ways, past a character
// of two UTF-16 units and across an empty line; Replace All replaces only those.
TEST(FindPattern, APatternThatMatchesEmptyFindsOnlyWhatHasLength) {
  const QString text = QString::fromUtf8("ab\nxx\U0001F600x\n\nx");
  const struct {
    const char* pattern;
    const char* found;
    const char* replaced;
  } cases[] = {
      {"x*", "3:xx 7:x 10:x", "ab\n-\U0001F600-\n\n-"},
      {"\\b", "", "ab\nxx\U0001F600x\n\nx"},
      {"(?=x)|b", "1:b", "a-\nxx\U0001F600x\n\nx"},
  };
  for (const auto& c : cases) {
    QTextDocument document(text);
    const FindQuery query{QString::fromUtf8(c.pattern), true, false, true};
    EXPECT_EQ(AllMatches(document, query), c.found) << c.pattern;
    EXPECT_EQ(AllMatches(document, query, true), Reversed(c.found)) << c.pattern << ", backward";
    QString error;
    ReplaceAllMatches(document, *FindPattern(query, error), QStringLiteral("-"), false);
    EXPECT_EQ(document.toPlainText().toStdString(), c.replaced) << c.pattern;
  }
}

TEST(FindPattern, ReplacementsTakeTheGroupsOfARegularExpression) {
  const QRegularExpression pattern(QStringLiteral("(\\w+) : (\\w+)"));
  const QRegularExpressionMatch match = pattern.match(QStringLiteral("AColor : TColor"));
  const struct {
    const char* replacement;
    bool expand;
    const char* text;
  } cases[] = {
      {"\\2 \\1", true, "TColor AColor"},
      {"\\0;", true, "AColor : TColor;"},
      {"a\\\\b \\n \\", true, "a\\b \\n \\"},
      {"\\2 \\1", false, "\\2 \\1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplacementFor(match, QString::fromUtf8(c.replacement), c.expand).toStdString(),
              c.text)
        << c.replacement;
  }
}

class FindBarInWindow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    window_.show();
  }

  void Open(const QByteArray& bytes) {
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    QString error;
    ASSERT_TRUE(window_.OpenFile(path_, error)) << error.toStdString();
  }

  std::string Saved() {
    QString error;
    EXPECT_TRUE(window_.SaveFile(path_, error)) << error.toStdString();
    QFile file(path_);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "(no file)";
  }

  std::string Selected() const {
    return window_.Editor()->textCursor().selectedText().toStdString();
  }

  QTemporaryDir folder_;
  QString path_ = folder_.filePath(QStringLiteral("unit1.pas"));
  TEditWindow window_;
  FindBar& bar_ = *window_.Finder();
};

// Replace all edits the document in place: the ends of the lines (CR LF, LF, CR mixed), the
// characters the editor holds through stand-ins and every other byte stay, and one undo takes
// every replacement back.
TEST_F(FindBarInWindow, ReplaceAllKeepsTheRestOfTheFileAndUndoesAsOne) {
  const QByteArray unit =
      "FColor : TColor;\r\n"
      "FSize : Integer;\n"
      "a\xE2\x80\xA8z FDepth : Byte;\r"
      "\xEF\xBB\xBF\t// FColor : TColor\r\n";
  Open(unit);
  bar_.Open(true);
  bar_.SetQuery({QStringLiteral("F(\\w+) : (\\w+)"), true, false, true});
  bar_.ReplaceEdit()->setText(QStringLiteral("\\2 \\1"));
  EXPECT_EQ(bar_.ReplaceAll(), 4);
  EXPECT_EQ(bar_.Message().toStdString(), "Replaced 4 matches.");
  EXPECT_EQ(Saved(),
            "TColor Color;\r\n"
            "Integer Size;\n"
            "a\xE2\x80\xA8z Byte Depth;\r"
            "\xEF\xBB\xBF\t// TColor Color\r\n");
  window_.Editor()->undo();
  EXPECT_EQ(Saved(), unit.toStdString());
}

// The next match from the caret, each way, round past the end and the start with a notice.
TEST_F(FindBarInWindow, FindsOnAndWrapsAroundWithANotice) {
  Open("one two\ntwo three\n");
  bar_.SetQuery({QStringLiteral("two")});
  EXPECT_TRUE(bar_.FindNext());
  EXPECT_EQ(window_.Editor()->textCursor().selectionStart(), 4);
  EXPECT_EQ(bar_.Message().toStdString(), "");
  EXPECT_TRUE(bar_.FindNext());
  EXPECT_EQ(window_.Editor()->textCursor().selectionStart(), 8);
  EXPECT_TRUE(bar_.FindNext());
  EXPECT_EQ(window_.Editor()->textCursor().selectionStart(), 4);
  EXPECT_EQ(bar_.Message().toStdString(), "Passed the end; continued from the start.");
  EXPECT_TRUE(bar_.FindPrevious());
  EXPECT_EQ(window_.Editor()->textCursor().selectionStart(), 8);
  EXPECT_EQ(bar_.Message().toStdString(), "Passed the start; continued from the end.");

  bar_.SetQuery({QStringLiteral("four")});
  EXPECT_FALSE(bar_.FindNext());
  EXPECT_EQ(bar_.Message().toStdString(), "Not found: four");
  EXPECT_EQ(Selected(), "two");  // the caret stays where it was
}

TEST_F(FindBarInWindow, ReplaceOneReplacesTheMatchSelectedAndFindsTheNext) {
  Open("a := 1; a := 2;\n");
  bar_.SetQuery({QStringLiteral("a"), false, true});
  bar_.ReplaceEdit()->setText(QStringLiteral("b"));
  ASSERT_TRUE(bar_.FindNext());
  EXPECT_TRUE(bar_.ReplaceOne());
  EXPECT_EQ(window_.Editor()->Text().toStdString(), "b := 1; a := 2;\n");
  EXPECT_EQ(window_.Editor()->textCursor().selectionStart(), 8);

  // A line break cannot be put inside a line: refused, and said.
  bar_.ReplaceEdit()->setText(QString(QChar(0x2029)));
  EXPECT_FALSE(bar_.ReplaceOne());
  EXPECT_EQ(bar_.ReplaceAll(), 0);
  EXPECT_EQ(bar_.Message().toStdString(),
            "The replacement holds a line break or separator; it cannot go in a line.");
  EXPECT_EQ(window_.Editor()->Text().toStdString(), "b := 1; a := 2;\n");
}

// The keys, as a user presses them: Ctrl+F takes the word at the caret, Escape gives the focus
// back to the text, F3 finds on from the editor, Ctrl+R shows the replace row.
TEST_F(FindBarInWindow, OpensWithTheWordAtTheCaretAndClosesOnEscape) {
  Open("Property Color : TColor;\nColor\n");
  window_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  TEditControl& editor = *window_.Editor();
  editor.setFocus();
  QTextCursor caret = editor.textCursor();
  caret.setPosition(11);  // inside "Color"
  editor.setTextCursor(caret);

  QTest::keyClick(&editor, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(bar_.isVisible());
  EXPECT_EQ(bar_.FindEdit()->text().toStdString(), "Color");
  EXPECT_TRUE(bar_.FindEdit()->hasFocus());
  EXPECT_FALSE(bar_.ReplaceEdit()->isVisible());

  QTest::keyClick(bar_.FindEdit(), Qt::Key_Escape);
  EXPECT_FALSE(bar_.isVisible());
  EXPECT_TRUE(editor.hasFocus());

  QTest::keyClick(&editor, Qt::Key_F3);
  EXPECT_EQ(editor.textCursor().selectionStart(), 18);  // in "TColor": not whole words
  QTest::keyClick(&editor, Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(editor.textCursor().selectionStart(), 9);

  QTest::keyClick(&editor, Qt::Key_R, Qt::ControlModifier);
  EXPECT_TRUE(bar_.ReplaceEdit()->isVisible());
  editor.setFocus();
  QTest::keyClick(&editor, Qt::Key_Escape);  // from the text too
  EXPECT_FALSE(bar_.isVisible());
  EXPECT_TRUE(editor.hasFocus());
}

// F3 and Shift+F3 with the bar closed say in the status bar what the bar would have said.
TEST_F(FindBarInWindow, WithTheBarClosedTheStatusBarSaysWhatWasFound) {
  Open("one two\ntwo three\n");
  window_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  TEditControl& editor = *window_.Editor();
  editor.setFocus();
  bar_.SetQuery({QStringLiteral("three")});
  ASSERT_FALSE(bar_.isVisible());
  const struct {
    FindQuery query;
    Qt::KeyboardModifiers modifiers;
    const char* said;
  } cases[] = {
      {{QStringLiteral("three")}, Qt::NoModifier, ""},
      {{QStringLiteral("three")}, Qt::NoModifier, "Passed the end; continued from the start."},
      {{QStringLiteral("one")}, Qt::ShiftModifier, ""},
      {{QStringLiteral("one")}, Qt::ShiftModifier, "Passed the start; continued from the end."},
      {{QStringLiteral("four")}, Qt::NoModifier, "Not found: four"},
      {{QStringLiteral("(t"), false, false, true},
       Qt::ShiftModifier,
       "Bad regular expression: missing closing parenthesis (at 2)."},
  };
  for (const auto& c : cases) {
    bar_.SetQuery(c.query);
    QTest::keyClick(&editor, Qt::Key_F3, c.modifiers);
    EXPECT_FALSE(bar_.isVisible());
    EXPECT_EQ(window_.statusBar()->currentMessage().toStdString(), c.said)
        << c.query.text.toStdString();
  }
}

// As in other editors: Shift+Enter in the find edit finds backward; Undo in the bar right after
// Replace All takes the replacements back, and only then.
TEST_F(FindBarInWindow, ShiftEnterFindsBackwardAndUndoAfterReplaceAllUndoesIt) {
  Open("a b a b a\n");
  bar_.Open(true);
  bar_.SetQuery({QStringLiteral("a")});
  QTest::keyClick(bar_.FindEdit(), Qt::Key_Return);
  QTest::keyClick(bar_.FindEdit(), Qt::Key_Return);
  EXPECT_EQ(window_.Editor()->textCursor().selectionStart(), 4);
  QTest::keyClick(bar_.FindEdit(), Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(window_.Editor()->textCursor().selectionStart(), 0);

  QTest::keyClicks(bar_.ReplaceEdit(), QStringLiteral("c"));
  EXPECT_EQ(bar_.ReplaceAll(), 3);
  QTest::keyClick(bar_.ReplaceEdit(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(window_.Editor()->Text().toStdString(), "a b a b a\n");
  EXPECT_EQ(bar_.ReplaceEdit()->text().toStdString(), "c");
  EXPECT_EQ(bar_.Message().toStdString(), "Replace All undone.");
  // Once more it is the edit's own undo again.
  QTest::keyClick(bar_.ReplaceEdit(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(window_.Editor()->Text().toStdString(), "a b a b a\n");
  EXPECT_EQ(bar_.ReplaceEdit()->text().toStdString(), "");
}

}  // namespace
}  // namespace quorvel
