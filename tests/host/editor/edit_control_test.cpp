// SPDX-License-Identifier: MIT
// The editor's text control on its own: highlighting as the user sees it, the caret search of
// batch mode, Enter keeping the indentation, zoom, line numbers and the current line.
#include "host/editor/edit_control.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QWheelEvent>
#include <functional>
#include <string>

#include "host/editor/pascal_highlighting_p.h"

namespace quorvel {
namespace {

// The text as highlighted, each formatted stretch bracketed by its kind: K[keyword] C[comment]
// S[string] N[number], told apart by what the user sees (bold, italic, red).
std::string Marked(const QTextBlock& block) {
  const QString text = block.text();
  QString marked;
  int at = 0;
  for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
    const QTextCharFormat& format = range.format;
    const char* kind = "N";
    if (format.fontWeight() == QFont::Bold) kind = "K";
    if (format.fontItalic()) kind = "C";
    if (format.foreground().color() == QColor(160, 0, 0)) kind = "S";
    marked += text.mid(at, range.start - at) + QLatin1String(kind) + QLatin1Char('[') +
              text.mid(range.start, range.length) + QLatin1Char(']');
    at = range.start + range.length;
  }
  return (marked + text.mid(at)).toStdString();
}

void PlaceCaret(TEditControl& editor, int position) {
  QTextCursor cursor = editor.textCursor();
  cursor.setPosition(position);
  editor.setTextCursor(cursor);
}

// Every line as the user sees it, scrolled to in turn from the last and painted, so that each
// shown line starts in the state worked out before.
std::string MarkedAsShown(TEditControl& editor) {
  std::string marked;
  for (QTextBlock block = editor.document()->lastBlock(); block.isValid();
       block = block.previous()) {
    PlaceCaret(editor, block.position());
    editor.ensureCursorVisible();
    editor.viewport()->repaint();
    marked.insert(0, Marked(block) + (block.next().isValid() ? "\n" : ""));
  }
  return marked;
}

PascalHighlighting* HighlightingOf(const TEditControl& editor) {
  return editor.document()->findChild<PascalHighlighting*>();
}

class EditControl : public testing::Test {
 protected:
  void Show(const QString& text, int height = 400) {
    editor_.Load(text, {});
    editor_.resize(400, height);
    editor_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor_));
  }

  TEditControl editor_;
};

// --- Highlighting -----------------------------------------------------------------------------

// A window of three lines over a unit of seven, so that most lines are worked out while hidden;
// each edit changes where comments end for the lines after it.
TEST_F(EditControl, HighlightingAfterEditsIsThatOfTheWholeTextAfresh) {
  const QString unit =
      QStringLiteral("Unit A;\n{ note\nBegin }\nVar x: Integer;\n(* a\nEnd *)\ns := 'x';");
  const auto type_at = [this](int position, const QString& text) {
    PlaceCaret(editor_, position);
    editor_.textCursor().insertText(text);
  };
  const struct {
    const char* name;
    std::function<void()> edit;
    const char* marked;
  } cases[] = {
      {"as loaded", [] {},
       "K[Unit] A;\nC[{ note]\nC[Begin }]\nK[Var] x: Integer;\nC[(* a]\nC[End *)]\ns := S['x'];"},
      {"a brace typed that opens a comment to the end", [&] { type_at(23, "{"); },
       "K[Unit] A;\nC[{ note]\nC[Begin }]\nC[{Var x: Integer;]\nC[(* a]\nC[End *)]\n"
       "C[s := 'x';]"},
      {"the brace opening a comment deleted",
       [this] {
         PlaceCaret(editor_, 8);
         editor_.textCursor().deleteChar();
       },
       "K[Unit] A;\n note\nK[Begin] }\nK[Var] x: Integer;\nC[(* a]\nC[End *)]\ns := S['x'];"},
      {"a comment closed on the line it opens", [&] { type_at(14, " }"); },
       "K[Unit] A;\nC[{ note }]\nK[Begin] }\nK[Var] x: Integer;\nC[(* a]\nC[End *)]\n"
       "s := S['x'];"},
      {"a comment opened and the typing undone",
       [&] {
         type_at(23, "(*");
         editor_.undo();
       },
       "K[Unit] A;\nC[{ note]\nC[Begin }]\nK[Var] x: Integer;\nC[(* a]\nC[End *)]\ns := S['x'];"},
      {"lines pasted at the end",
       [this] {
         editor_.moveCursor(QTextCursor::End);
         QGuiApplication::clipboard()->setText(QStringLiteral("\r\n(* Then\r\nEnd"));
         editor_.paste();
       },
       "K[Unit] A;\nC[{ note]\nC[Begin }]\nK[Var] x: Integer;\nC[(* a]\nC[End *)]\n"
       "s := S['x'];\nC[(* Then]\nC[End]"},
  };
  for (const auto& c : cases) {
    Show(unit, 3 * editor_.fontMetrics().lineSpacing());
    ASSERT_TRUE(QTest::qWaitFor([this] { return HighlightingOf(editor_)->Idle(); })) << c.name;
    c.edit();
    ASSERT_TRUE(QTest::qWaitFor([this] { return HighlightingOf(editor_)->Idle(); })) << c.name;
    EXPECT_EQ(MarkedAsShown(editor_), c.marked) << c.name;
  }
}

// An edit on screen that opens a comment: the lines shown after it are coloured anew at once,
// and the idle work must still carry the comment on through every line below the window.
TEST_F(EditControl, ACommentOpenedOnScreenReachesTheLinesBelowTheWindow) {
  QString unit;
  for (int line = 0; line < 200; ++line) unit += QStringLiteral("Begin x := 1 End\n");
  unit += QStringLiteral("Begin");
  Show(unit, 10 * editor_.fontMetrics().lineSpacing());
  ASSERT_TRUE(QTest::qWaitFor([this] { return HighlightingOf(editor_)->Idle(); }));
  PlaceCaret(editor_, editor_.document()->findBlockByNumber(2).position());
  editor_.textCursor().insertText(QStringLiteral("{"));
  editor_.viewport()->repaint();
  ASSERT_TRUE(QTest::qWaitFor([this] { return HighlightingOf(editor_)->Idle(); }));
  editor_.moveCursor(QTextCursor::End);
  editor_.ensureCursorVisible();
  editor_.viewport()->repaint();
  EXPECT_EQ(Marked(editor_.document()->lastBlock()), "C[Begin]");
  EXPECT_EQ(Marked(editor_.document()->lastBlock().previous()), "C[Begin x := 1 End]");
}

// Lines far below the window, never reached by idle work yet, are highlighted as they are shown.
TEST_F(EditControl, ALineScrolledToIsHighlightedAtOnce) {
  QString unit = QStringLiteral("{\n");
  for (int line = 0; line < 20000; ++line) unit += QStringLiteral("Begin x := 1 End\n");
  unit += QStringLiteral("} Begin");
  Show(QString());
  editor_.Load(unit, {});  // no events handled from here on: no idle work is done
  editor_.viewport()->repaint();
  ASSERT_FALSE(HighlightingOf(editor_)->Idle());
  editor_.moveCursor(QTextCursor::End);
  editor_.viewport()->repaint();
  EXPECT_EQ(Marked(editor_.document()->lastBlock()), "C[}] K[Begin]");
  EXPECT_EQ(Marked(editor_.document()->lastBlock().previous()), "C[Begin x := 1 End]");
}

// --- Batch mode's caret search ----------------------------------------------------------------

TEST_F(EditControl, PositionAfterFindsTextWithinAndAcrossLines) {
  const QString unit = QStringLiteral("ab\ncab\ncd\u2028e\nab\ncab\nx");
  const struct {
    const char* name;
    const char16_t* text;
    const char* rest;  // the text after the position found; "-" for none
  } cases[] = {
      {"the first of several", u"ab", "\ncab\ncd\u2028e\nab\ncab\nx"},
      {"a line end", u"ab\n", "cab\ncd\u2028e\nab\ncab\nx"},
      {"a line end first", u"\nc", "ab\ncd\u2028e\nab\ncab\nx"},
      {"across three lines", u"b\ncab\ncd", "\u2028e\nab\ncab\nx"},
      {"a middle line only part of a line", u"b\nca\ncd", "-"},
      {"the last line's start only", u"cd\u2028e\nab\nca", "b\nx"},
      {"a character the widget makes structure of", u"d\u2028", "e\nab\ncab\nx"},
      {"across the end of the text", u"x\n", "-"},
      {"absent", u"abc", "-"},
  };
  editor_.Load(unit, {});
  for (const auto& c : cases) {
    const int after = editor_.PositionAfter(QString::fromUtf16(c.text));
    const std::string rest = after < 0 ? "-" : editor_.Text().mid(after).toStdString();
    EXPECT_EQ(rest, c.rest) << c.name;
  }
}

// The document is searched in windows of growing size; text across a window's edge is found too.
TEST_F(EditControl, PositionAfterFindsTextAcrossTheEdgesOfItsSearchWindows) {
  for (const int before : {0, 1020, 1021, 1023, 1024, 3069, 3071, 3072, 7167, 100000}) {
    QString padding(before, u'x');  // lines of a hundred characters
    for (int at = 100; at < before; at += 101) padding[at] = u'\n';
    editor_.Load(padding + QStringLiteral("Ab\nC;") + padding, {});
    EXPECT_EQ(editor_.PositionAfter(QStringLiteral("Ab\nC")), before + 4) << before;
    EXPECT_EQ(editor_.PositionAfter(QStringLiteral("Ab\nCx")), -1) << before;
  }
}

// On one long line and with a text longer than the first window, the windows' edges hold too.
TEST_F(EditControl, PositionAfterFindsTextOnOneLongLineAndLongTexts) {
  const QString long_text = QString(3000, u'k') + QStringLiteral("\nEnd");
  for (const int before : {0, 1021, 3071, 70000, 200000}) {
    const QString padding(before, u'x');
    editor_.Load(padding + QStringLiteral("Ab;") + padding + long_text, {});
    EXPECT_EQ(editor_.PositionAfter(QStringLiteral("Ab;")), before + 3) << before;
    EXPECT_EQ(editor_.PositionAfter(QStringLiteral("Ab;x")), before == 0 ? -1 : before + 4)
        << before;
    EXPECT_EQ(editor_.PositionAfter(long_text), editor_.Text().size()) << before;
    EXPECT_EQ(editor_.PositionAfter(long_text + QLatin1Char('.')), -1) << before;
  }
}

// The stand-in the widget shows for U+2028 is not in the text, so it is never found.
TEST_F(EditControl, PositionAfterNeverFindsAStandIn) {
  editor_.Load(QStringLiteral("a\u2028b"), {});
  const QString shown = editor_.document()->begin().text();
  ASSERT_NE(shown[1], QChar(0x2028));
  EXPECT_EQ(editor_.PositionAfter(shown.mid(1, 1)), -1);
  EXPECT_EQ(editor_.PositionAfter(QStringLiteral("\u2028")), 2);
}

// --- Enter keeps the indentation --------------------------------------------------------------

TEST_F(EditControl, EnterKeepsTheLeadingBlanksAndTabsUpToTheCaret) {
  const struct {
    const char* name;
    const char16_t* text;
    int caret;
    const char* typed;
  } cases[] = {
      {"at the end of an indented line", u"\t  x := 1;\ny", 10, "\t  x := 1;\n\t  \ny"},
      {"inside the line", u"  x := 1;", 4, "  x \n  := 1;"},
      {"inside the indentation", u"\t  x", 1, "\t\n\t  x"},
      {"at the start of the line", u"  x", 0, "\n  x"},
      {"a line of blanks only", u"a\n \t ", 5, "a\n \t \n \t "},
      {"other white space is no indentation", u"\u00A0x", 2, "\u00A0x\n"},
  };
  editor_.show();
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    editor_.Load(text, {});
    PlaceCaret(editor_, c.caret);
    QTest::keyClick(&editor_, Qt::Key_Return);
    EXPECT_EQ(editor_.Text().toStdString(), c.typed) << c.name;
    editor_.undo();
    EXPECT_EQ(editor_.Text(), text) << c.name << ": one undo takes the line break back";
  }
}

// A line of its own end keeps it when Enter adds an indented line after it.
TEST_F(EditControl, EnterWithIndentationKeepsTheLineEnds) {
  editor_.show();
  editor_.Load(QStringLiteral("  a\n  b\nc"), {{0, LineEnd::Lf}});
  PlaceCaret(editor_, 3);
  QTest::keyClick(&editor_, Qt::Key_Return);
  EXPECT_EQ(editor_.Text().toStdString(), "  a\n  \n  b\nc");
  const std::vector<OtherLineEnd> ends = editor_.OtherLineEnds();
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].line, 0);
  EXPECT_EQ(ends[0].end, LineEnd::Lf);
}

// --- Zoom, line numbers, the current line -----------------------------------------------------

TEST_F(EditControl, ZoomFollowsKeysAndTheWheelAndZeroRestores) {
  editor_.show();
  const qreal unzoomed = editor_.font().pointSizeF();
  const auto wheel = [this](int delta, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(QPointF(10, 10), editor_.mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(editor_.viewport(), &event);
  };
  const struct {
    const char* name;
    std::function<void()> act;
    qreal points;  // larger than at the start
  } steps[] = {
      {"Ctrl++", [this] { QTest::keyClick(&editor_, Qt::Key_Plus, Qt::ControlModifier); }, 1},
      {"Ctrl+Shift+= on a keyboard with + above =",
       [this] { QTest::keyClick(&editor_, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier); },
       2},
      {"Ctrl+=", [this] { QTest::keyClick(&editor_, Qt::Key_Equal, Qt::ControlModifier); }, 3},
      {"Ctrl+wheel up", [&] { wheel(120, Qt::ControlModifier); }, 4},
      {"Ctrl+-", [this] { QTest::keyClick(&editor_, Qt::Key_Minus, Qt::ControlModifier); }, 3},
      {"Ctrl+- on the keypad",
       [this] {
         QTest::keyClick(&editor_, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
       },
       2},
      {"the wheel alone scrolls", [&] { wheel(-120, Qt::NoModifier); }, 2},
      {"Ctrl+0", [this] { QTest::keyClick(&editor_, Qt::Key_0, Qt::ControlModifier); }, 0},
      {"Ctrl+wheel down", [&] { wheel(-120, Qt::ControlModifier); }, -1},
      {"never below 4 points", [this] { editor_.Zoom(-100); }, 4 - unzoomed},
  };
  for (const auto& step : steps) {
    step.act();
    EXPECT_EQ(editor_.font().pointSizeF(), unzoomed + step.points) << step.name;
    EXPECT_EQ(editor_.tabStopDistance(),
              8 * editor_.fontMetrics().horizontalAdvance(QLatin1Char(' ')))
        << step.name;
  }
  EXPECT_TRUE(editor_.Text().isEmpty());
}

TEST_F(EditControl, TheGutterWidensWithEachDigitAndWithTheFont) {
  const auto gutter_for = [this](int lines) {
    QString text = QStringLiteral("x");
    for (int line = 1; line < lines; ++line) text += QStringLiteral("\nx");
    editor_.Load(text, {});
    return editor_.viewport()->x();
  };
  const int digit = editor_.fontMetrics().horizontalAdvance(QLatin1Char('9'));
  const int one_digit = gutter_for(9);
  EXPECT_EQ(gutter_for(10), one_digit + digit);
  EXPECT_EQ(gutter_for(100), one_digit + 2 * digit);
  EXPECT_EQ(gutter_for(99), one_digit + digit);
  editor_.Zoom(10);
  EXPECT_GT(editor_.viewport()->x(), one_digit + digit);
}

// The current line's band looks as the text widget draws a full-width selection, pixel for pixel:
// the reference is a bare text widget showing the same document (highlighted as the editor shows
// it) with such a selection on the caret's line. The band is drawn over the text, never put into
// it: no edit, nothing to undo.
TEST_F(EditControl, TheCurrentLineLooksAsAFullWidthSelection) {
  const QString unit = QStringLiteral(
      "Unit Gauges;\n\n\tProperty Color : TColor Read FColor; { the colour }\n"
      "  s := 'text' + 42; (* Begin *)\nEnd.");
  Show(unit, 8 * editor_.fontMetrics().lineSpacing());
  editor_.clearFocus();  // no caret drawn in either
  QPlainTextEdit reference;
  reference.setDocument(editor_.document());
  reference.setFont(editor_.font());
  reference.setLineWrapMode(QPlainTextEdit::NoWrap);
  reference.setTabStopDistance(editor_.tabStopDistance());
  reference.resize(editor_.width() - editor_.viewport()->x() + editor_.frameWidth(),
                   editor_.height());
  reference.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&reference));
  reference.clearFocus();
  ASSERT_EQ(reference.viewport()->size(), editor_.viewport()->size());

  const struct {
    const char* name;
    int position;
    int scrolled;  // pixels to the right
    int anchor;    // where a selection starts, or -1
  } cases[] = {
      {"at the start of the first line", 0, 0, -1},
      {"in a keyword", 3, 0, -1},
      {"on an empty line", 13, 0, -1},
      {"after a tab, in a comment", 40, 0, -1},
      {"at the end of a line with a string and a number", 64, 0, -1},
      {"on the last line", static_cast<int>(unit.size()), 0, -1},
      {"scrolled to the right", 20, 30, -1},
      {"with part of the line selected", 30, 0, 20},
      {"with a selection from the line before", 50, 0, 5},
  };
  for (const auto& c : cases) {
    QTextCursor caret(editor_.document());
    caret.setPosition(c.anchor < 0 ? c.position : c.anchor);
    caret.setPosition(c.position, QTextCursor::KeepAnchor);
    editor_.setTextCursor(caret);
    reference.setTextCursor(caret);
    editor_.horizontalScrollBar()->setValue(c.scrolled);
    reference.horizontalScrollBar()->setValue(c.scrolled);
    const QImage shown = editor_.viewport()->grab().toImage();
    QTextEdit::ExtraSelection line;
    QColor color = editor_.palette().color(QPalette::Highlight);
    color.setAlpha(28);
    line.format.setBackground(color);
    line.format.setProperty(QTextFormat::FullWidthSelection, true);
    line.cursor = editor_.textCursor();
    line.cursor.clearSelection();
    reference.setExtraSelections({line});
    EXPECT_TRUE(shown == reference.viewport()->grab().toImage()) << c.name;
  }
  EXPECT_FALSE(editor_.document()->isModified());
  EXPECT_FALSE(editor_.document()->isUndoAvailable());
  EXPECT_EQ(editor_.Text(), unit);
}

// What keys leave on screen is what the whole control shows drawn afresh: the band, the caret, the
// line numbers with their bold one and the highlighting are repainted wherever they change,
// through typing that moves keywords or opens a comment, new lines that widen the gutter, moves
// between lines, lines joined and scrolling.
TEST_F(EditControl, WhatKeysRepaintIsWhatAFreshPaintShows) {
  const int flash_time = QApplication::cursorFlashTime();
  QApplication::setCursorFlashTime(0);  // a caret that stays on
  QString unit = QStringLiteral("Unit A;");
  for (int line = 0; line < 7; ++line) unit += QStringLiteral("\nBegin x := 1 End");
  Show(unit, 6 * editor_.fontMetrics().lineSpacing());
  editor_.activateWindow();
  editor_.setFocus();
  PlaceCaret(editor_, 3);
  const auto on_screen = [this] {
    return QGuiApplication::primaryScreen()->grabWindow(editor_.winId()).toImage();
  };
  const auto key = [this](Qt::Key key, int times = 1) {
    for (int time = 0; time < times; ++time) QTest::keyClick(&editor_, key);
  };
  const struct {
    const char* name;
    std::function<void()> keys;
  } steps[] = {
      {"a letter typed into a keyword",
       [this] { QTest::keyClicks(&editor_, QStringLiteral("x")); }},
      {"a keyword typed at the start of a line",
       [&] {
         key(Qt::Key_Down);
         key(Qt::Key_Home);
         QTest::keyClicks(&editor_, QStringLiteral("End "));
       }},
      {"a comment opened over the lines below",
       [this] { QTest::keyClicks(&editor_, QStringLiteral("{")); }},
      {"the comment closed again", [&] { key(Qt::Key_Backspace); }},
      {"down past the window, scrolling", [&] { key(Qt::Key_Down, 6); }},
      {"lines added past nine, widening the gutter", [&] { key(Qt::Key_Return, 3); }},
      {"up a line", [&] { key(Qt::Key_Up); }},
      {"to the line's end", [&] { key(Qt::Key_End); }},
      {"a line joined to the one above",
       [&] {
         key(Qt::Key_Home);
         key(Qt::Key_Backspace);
       }},
      {"a page up", [&] { key(Qt::Key_PageUp); }},
  };
  for (const auto& step : steps) {
    step.keys();
    EXPECT_TRUE(QTest::qWaitFor([&] { return on_screen() == editor_.grab().toImage(); }))
        << step.name;
  }
  QApplication::setCursorFlashTime(flash_time);
}

}  // namespace
}  // namespace quorvel
