// SPDX-License-Identifier: MIT
// The editor window's title and status bar, its caret position and Go to line.
#include <gtest/gtest.h>

#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <vector>

#include "tests/host/editor/editor_window_fixture.h"

namespace quorvel {
namespace {

TEST_F(EditorWindow, TitleAndStatusFollowTheDocument) {
  EXPECT_EQ(window_.windowTitle().toStdString(), "Untitled[*] - Quorvel Host");
  QString error;
  ASSERT_TRUE(window_.OpenFile(WriteUnit("Unit A;\nBegin\nEnd.\n"), error));
  EXPECT_EQ(window_.windowTitle().toStdString(), "unit1.pas[*] - Quorvel Host");
  EXPECT_FALSE(window_.isWindowModified());

  QTextCursor cursor = window_.Editor()->textCursor();
  cursor.setPosition(11);  // "Unit A;\nBeg|in"
  window_.Editor()->setTextCursor(cursor);
  EXPECT_EQ(CaretLabel(window_).toStdString(), "Line 2, Column 4");
  QTest::keyClicks(window_.Editor(), QStringLiteral("!"));
  EXPECT_TRUE(window_.isWindowModified());

  ASSERT_TRUE(window_.SaveFile(window_.FilePath(), error));
  EXPECT_FALSE(window_.isWindowModified());
  EXPECT_EQ(ReadUnit().toStdString(), "Unit A;\nBeg!in\nEnd.\n");
}

// The caret position keeps its size while its text keeps its width, so that typing lays nothing
// out; each text still sits exactly where a label of free size would put it, the status bar
// drawn the same, as the text grows past column 9 and shrinks back.
TEST_F(EditorWindow, TheCaretPositionSitsWhereALabelOfFreeSizeWould) {
  Open("Unit A;\nBegin\nEnd.\n");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  QLabel* caret = nullptr;
  for (QLabel* label : window_.statusBar()->findChildren<QLabel*>()) {
    if (label->text().startsWith(QStringLiteral("Line "))) caret = label;
  }
  ASSERT_NE(caret, nullptr);
  const struct {
    const char* typed;
    const char* shown;
  } steps[] = {{"abcdefg", "Line 1, Column 8"},
               {"h", "Line 1, Column 9"},
               {"ij", "Line 1, Column 11"},
               {"\b\b\b", "Line 1, Column 8"}};
  for (const auto& step : steps) {
    for (const char typed : std::string(step.typed)) {
      if (typed == '\b') {
        QTest::keyClick(window_.Editor(), Qt::Key_Backspace);
      } else {
        QTest::keyClicks(window_.Editor(), QString(QLatin1Char(typed)));
      }
    }
    ASSERT_EQ(caret->text().toStdString(), step.shown);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect kept = caret->geometry();
    const QImage shown = window_.statusBar()->grab().toImage();
    const QSize least = caret->minimumSize();
    const QSize greatest = caret->maximumSize();
    caret->setMinimumSize(0, 0);
    caret->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(caret->geometry(), kept) << step.shown;
    EXPECT_TRUE(window_.statusBar()->grab().toImage() == shown) << step.shown;
    caret->setMinimumSize(least);
    caret->setMaximumSize(greatest);
  }
}

TEST_F(EditorWindow, StatusBarNamesTheLineEndsAndTheEncoding) {
  const struct {
    QByteArray unit;
    const char* format;
  } cases[] = {
      {"a\r\n", "CR LF  UTF-8"},
      {"a\r\nb\nc\r\n", "mixed (mostly CR LF)  UTF-8"},
      {"\xEF\xBB\xBF\xE9\r", "CR  Windows-1252 with BOM"},
      {QByteArray("\xFE\xFF\0a\0\n", 6), "LF  UTF-16 BE with BOM"},
  };
  for (const auto& c : cases) {
    Open(c.unit);
    EXPECT_EQ(FormatLabel(window_).toStdString(), c.format);
  }
}

// "Saved as UTF-8: ..." spoke of the file saved; it goes when another file comes.
TEST_F(EditorWindow, AFilesStatusMessageGoesWithIt) {
  Open("a\xE9\r\n");
  window_.Editor()->moveCursor(QTextCursor::End);
  window_.Editor()->insertPlainText(QStringLiteral("\u4E00"));
  SavedUnit();
  ASSERT_FALSE(window_.statusBar()->currentMessage().isEmpty());
  Open("b\r\n");
  EXPECT_EQ(window_.statusBar()->currentMessage().toStdString(), "");
}

TEST(UnitFromArgument, ReadsALineAfterTheNameUnlessTheWholeNameIsAFile) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString odd = folder.filePath(QStringLiteral("odd:7"));
  QFile(odd).open(QIODevice::WriteOnly);
  const struct {
    QString argument;
    QString path;
    int line;
  } cases[] = {
      {QStringLiteral("unit.pas:12"), QStringLiteral("unit.pas"), 12},
      {QStringLiteral("dir:x/unit.pas:3"), QStringLiteral("dir:x/unit.pas"), 3},
      {odd, odd, 0},
      {QStringLiteral("unit.pas"), QStringLiteral("unit.pas"), 0},
      {QStringLiteral("unit.pas:"), QStringLiteral("unit.pas:"), 0},
      {QStringLiteral("unit.pas:0"), QStringLiteral("unit.pas:0"), 0},
      {QStringLiteral("unit.pas:1x"), QStringLiteral("unit.pas:1x"), 0},
      {QStringLiteral(":5"), QStringLiteral(":5"), 0},
      {QStringLiteral("unit.pas:99999999999"), QStringLiteral("unit.pas:99999999999"), 0},
  };
  for (const auto& c : cases) {
    const UnitToOpen unit = UnitFromArgument(c.argument);
    EXPECT_EQ(unit.path, c.path) << c.argument.toStdString();
    EXPECT_EQ(unit.line, c.line) << c.argument.toStdString();
  }
}

TEST_F(EditorWindow, GoesToALineWithinTheDocument) {
  Open("one\ntwo\nthree\nfour");
  const struct {
    int line;
    const char* caret;
  } cases[] = {{3, "Line 3, Column 1"},
               {1, "Line 1, Column 1"},
               {4, "Line 4, Column 1"},
               {40, "Line 4, Column 1"},
               {-2, "Line 1, Column 1"}};
  for (const auto& c : cases) {
    window_.GoToLine(c.line);
    EXPECT_EQ(CaretLabel(window_).toStdString(), c.caret) << c.line;
  }

  // Ctrl+G asks; a line past the end, typed digit by digit, goes to the last with a word.
  const struct {
    const char* typed;
    const char* caret;
    const char* message;
  } asked[] = {
      {"2", "Line 2, Column 1", ""},
      {"99", "Line 4, Column 1", "Line 99 is past the end; the caret is on line 4, the last."}};
  for (const auto& c : asked) {
    bool shown = false;
    AnswerNextDialog<QInputDialog>(
        [&c](QInputDialog& dialog) {
          auto* edit = dialog.findChild<QLineEdit*>();
          edit->selectAll();
          QTest::keyClicks(edit, QString::fromLatin1(c.typed));
          dialog.accept();
        },
        shown);
    window_.statusBar()->clearMessage();
    ActionCalled(window_, QStringLiteral("&Go to Line..."))->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(CaretLabel(window_).toStdString(), c.caret) << c.typed;
    EXPECT_EQ(window_.statusBar()->currentMessage().toStdString(), c.message) << c.typed;
  }

  // From the command line: the caret on that line of the file, in sight.
  QByteArray long_unit;
  for (int i = 1; i <= 500; ++i) long_unit += "line " + QByteArray::number(i) + "\n";
  Open(long_unit);
  QStringList errors;
  const QList<TEditWindow*> windows =
      OpenEditWindows(&addin_, QList<UnitToOpen>{{FilePathOf("unit1.pas"), 400}}, errors);
  std::vector<std::unique_ptr<TEditWindow>> owned(windows.begin(), windows.end());
  ASSERT_EQ(windows.size(), 1);
  const TEditControl& editor = *windows[0]->Editor();
  EXPECT_EQ(CaretLabel(*windows[0]).toStdString(), "Line 400, Column 1");
  EXPECT_TRUE(editor.viewport()->rect().contains(editor.cursorRect()))
      << editor.cursorRect().y() << " in " << editor.viewport()->height();
}

// A column is a character a user sees: an emoji or a letter with its accent counts one.
TEST_F(EditorWindow, ColumnsCountTheCharactersAUserSees) {
  Open(
      "a\xF0\x9F\x98\x80"
      "b e\xCC\x81x \tz \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD!");
  const struct {
    int position;  // in UTF-16 units
    const char* caret;
  } cases[] = {
      {1, "Line 1, Column 2"},    // after "a"
      {3, "Line 1, Column 3"},    // after the emoji, two units
      {7, "Line 1, Column 6"},    // after "e" and its combining accent
      {10, "Line 1, Column 9"},   // after the tab, which counts one
      {16, "Line 1, Column 12"},  // after a thumb with its skin tone, four units
  };
  for (const auto& c : cases) {
    PlaceCaret(*window_.Editor(), c.position);
    EXPECT_EQ(CaretLabel(window_).toStdString(), c.caret) << c.position;
  }
}

}  // namespace
}  // namespace quorvel
