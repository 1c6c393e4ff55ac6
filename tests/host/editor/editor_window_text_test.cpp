// SPDX-License-Identifier: MIT
// Files kept exactly through the editor window: line ends, characters and NUL bytes, and changes
// made on disk while a file is open.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QTest>
#include <map>

#include "tests/host/editor/editor_window_fixture.h"

namespace quorvel {
namespace {

// A file whose second line ends in LF among CR LF lines, edited as a user would.
TEST_F(EditorWindow, EditsKeepTheEndsOfTheLinesAroundThem) {
  const QByteArray unit = "a\r\nbc\nd\r\n";
  TEditControl& editor = *window_.Editor();
  const auto enter = [&editor] { QTest::keyClick(&editor, Qt::Key_Return); };
  const auto paste = [&editor] {
    QGuiApplication::clipboard()->setText(QStringLiteral("x\r\ny"));
    editor.paste();
  };
  const auto join = [&editor] { QTest::keyClick(&editor, Qt::Key_Backspace); };
  const struct {
    const char* name;
    int caret;
    std::function<void()> edit;
    const char* saved;
  } cases[] = {
      {"enter at the end of the line", 4, enter, "a\r\nbc\n\r\nd\r\n"},
      {"enter inside the line", 3, enter, "a\r\nb\r\nc\nd\r\n"},
      {"shift+enter is a line break too", 3,
       [&editor] { QTest::keyClick(&editor, Qt::Key_Return, Qt::ShiftModifier); },
       "a\r\nb\r\nc\nd\r\n"},
      {"enter on the next line", 5, enter, "a\r\nbc\n\r\nd\r\n"},
      {"lines pasted at the end of the line", 4, paste, "a\r\nbcx\ny\r\nd\r\n"},
      {"typing at the end of the line", 4, [&editor] { QTest::keyClicks(&editor, "!"); },
       "a\r\nbc!\nd\r\n"},
      {"its line break deleted", 5, join, "a\r\nbcd\r\n"},
      {"its line break deleted and the deletion undone", 5, [&] { join(), editor.undo(); },
       "a\r\nbc\nd\r\n"},
      {"its line break deleted and typed again", 5, [&] { join(), enter(); }, "a\r\nbc\r\nd\r\n"},
  };
  for (const auto& c : cases) {
    Open(unit);
    PlaceCaret(editor, c.caret);
    c.edit();
    EXPECT_EQ(SavedUnit(), c.saved) << c.name;
  }
}

// A blank line whose end differs from the file's main style, edited at its start: the new text
// goes before that line end and every byte outside it stays.
TEST_F(EditorWindow, EditsAtABlankLineKeepItsEnd) {
  TEditControl& editor = *window_.Editor();
  const std::map<std::string, std::function<void()>> edits = {
      {"paste",
       [&editor] {
         QGuiApplication::clipboard()->setText(QStringLiteral("x\r\ny"));
         editor.paste();
       }},
      {"enter", [&editor] { QTest::keyClick(&editor, Qt::Key_Return); }},
      {"type", [&editor] { QTest::keyClicks(&editor, "x"); }},
  };
  const struct {
    const char* unit;
    const char* edit;
    const char* saved;
  } cases[] = {
      {"Type\nTX = Class\nPrivate\n\r\nEnd;\n", "paste",
       "Type\nTX = Class\nPrivate\nx\ny\r\nEnd;\n"},
      {"Type\nTX = Class\nPrivate\n\r\nEnd;\n", "enter", "Type\nTX = Class\nPrivate\n\n\r\nEnd;\n"},
      {"Type\nTX = Class\nPrivate\n\r\nEnd;\n", "type", "Type\nTX = Class\nPrivate\nx\r\nEnd;\n"},
      {"Type\nTX = Class\nPrivate\n\rEnd;\n", "paste", "Type\nTX = Class\nPrivate\nx\ny\rEnd;\n"},
      {"Type\nTX = Class\nPrivate\n\rEnd;\n", "enter", "Type\nTX = Class\nPrivate\n\n\rEnd;\n"},
      {"Type\nTX = Class\nPrivate\n\rEnd;\n", "type", "Type\nTX = Class\nPrivate\nx\rEnd;\n"},
      {"Type\r\nTX = Class\r\nPrivate\r\n\nEnd;\r\n", "paste",
       "Type\r\nTX = Class\r\nPrivate\r\nx\r\ny\nEnd;\r\n"},
      {"Type\r\nTX = Class\r\nPrivate\r\n\nEnd;\r\n", "enter",
       "Type\r\nTX = Class\r\nPrivate\r\n\r\n\nEnd;\r\n"},
      {"Type\r\nTX = Class\r\nPrivate\r\n\nEnd;\r\n", "type",
       "Type\r\nTX = Class\r\nPrivate\r\nx\nEnd;\r\n"},
  };
  for (const auto& c : cases) {
    Open(c.unit);
    PlaceCaret(editor, 24);  // the start of the blank line
    edits.at(c.edit)();
    EXPECT_EQ(SavedUnit(), c.saved) << c.edit << " in " << testing::PrintToString(c.unit);
  }
}

// Regression: the text widget gives a new text the caret's format, which carried the line end of
// the break before an empty line, and so every line took that end.
TEST_F(EditorWindow, OpeningWithTheCaretAfterALineOfItsOwnEnd) {
  const QByteArray unit = "a\n\r\nb\r\n";
  Open(unit);
  PlaceCaret(*window_.Editor(), 2);  // on the empty line after "a\n"
  Open(unit);
  EXPECT_EQ(SavedUnit(), unit.toStdString());
}

TEST_F(EditorWindow, CharactersTheWidgetTreatsSpeciallyStayCharacters) {
  // U+2028, U+2029, U+FDD0 and U+FDD1, and a private use character the editor must not take
  // for one of its stand-ins.
  const QByteArray unit =
      "a\xE2\x80\xA8"
      "b\xE2\x80\xA9"
      "c\xEF\xB7\x90"
      "d\xEF\xB7\x91"
      "e\xEE\x80\x80\r\n";
  Open(unit);
  TEditControl& editor = *window_.Editor();
  EXPECT_EQ(editor.blockCount(), 2);  // one line, and the empty one after its line end
  EXPECT_EQ(editor.Text(),
            QString::fromUtf8(unit).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

  editor.selectAll();
  editor.copy();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), editor.Text());
  editor.moveCursor(QTextCursor::End);
  editor.paste();
  EXPECT_EQ(editor.blockCount(), 3);
  EXPECT_EQ(SavedUnit(), (unit + unit).toStdString());
}

// Every character pasted or typed is saved as itself: private use characters (icon fonts put
// their glyphs there) beside the structural ones the editor holds through stand-ins, in a file
// that holds some of each already. An unpaired surrogate cannot be saved and becomes U+FFFD.
TEST_F(EditorWindow, EveryCharacterPastedOrTypedIsSavedAsItself) {
  TEditControl& editor = *window_.Editor();
  const auto paste = [&editor](const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    editor.paste();
  };
  // As a key that types the whole text, the way a compose key or an input method does.
  const auto type = [&editor](const QString& text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(&editor, &press);
  };
  const struct {
    const char16_t* text;
    const char* saved;  // after "\uE000\u2028;"
  } cases[] = {
      {u"X\uE000Y\uE001Z", "X\xEE\x80\x80Y\xEE\x80\x81Z"},
      {u"\uE002\uE003\uF8FF", "\xEE\x80\x82\xEE\x80\x83\xEF\xA3\xBF"},
      {u"a\u2028b\u2029c",
       "a\xE2\x80\xA8"
       "b\xE2\x80\xA9"
       "c"},
      {u"\uFDD0\uFDD1", "\xEF\xB7\x90\xEF\xB7\x91"},
      {u"\U000F0000\U0001F600", "\xF3\xB0\x80\x80\xF0\x9F\x98\x80"},
      {u"\xDFFC", "\xEF\xBF\xBD"},
  };
  const QByteArray unit = "\xEE\x80\x80\xE2\x80\xA8;\r\n";
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    for (const auto& [how, edit] : std::map<std::string, std::function<void(const QString&)>>{
             {"pasted", paste}, {"typed", type}}) {
      Open(unit);
      PlaceCaret(editor, 3);
      edit(text);
      EXPECT_EQ(SavedUnit(), std::string("\xEE\x80\x80\xE2\x80\xA8;") + c.saved + "\r\n")
          << how << " " << text.toStdString();
      EXPECT_EQ(editor.blockCount(), 2) << how << " " << text.toStdString();
    }
  }
}

TEST_F(EditorWindow, AFileHoldingNulBytesIsReadOnlyAndAPasteThereSaysWhyNothingLanded) {
  Open(QByteArray("Unit A;\0\r\n", 10));
  EXPECT_TRUE(window_.Editor()->isReadOnly());
  EXPECT_EQ(window_.Notice().toStdString(),
            "unit1.pas holds NUL bytes, as a binary file does: it is open read-only.");
  EXPECT_EQ(window_.windowTitle().toStdString(), "unit1.pas [read-only][*] - Quorvel Host");
  ASSERT_NE(ActionCalled(window_, QStringLiteral("Paste Private")), nullptr);
  ActionCalled(window_, QStringLiteral("Paste Private"))->trigger();
  EXPECT_EQ(window_.statusBar()->currentMessage().toStdString(),
            "Paste Private: nothing was pasted: unit1.pas is open read-only.");
  EXPECT_EQ(SavedUnit(), std::string("Unit A;\0\r\n", 10));
}

TEST_F(EditorWindow, AChangeOnDiskIsOfferedForReload) {
  Open("Unit A;\r\n");
  WriteUnit("Unit B;\r\n");
  ASSERT_TRUE(QTest::qWaitFor([this] { return !window_.Notice().isEmpty(); }, 10'000));
  EXPECT_EQ(window_.Notice().toStdString(), "unit1.pas changed on disk.");
  // Edits made after the notice came are warned of too.
  QTest::keyClicks(window_.Editor(), QStringLiteral("{ mine }"));
  EXPECT_EQ(window_.Notice().toStdString(),
            "unit1.pas changed on disk. It has unsaved changes here: Reload asks first, and Undo "
            "brings them back.");

  QAction* reload = ActionCalled(window_, QStringLiteral("&Reload"));
  ASSERT_NE(reload, nullptr);
  ClickInNextMessageBox(QStringLiteral("&Reload"));
  reload->trigger();
  EXPECT_EQ(window_.Editor()->Text().toStdString(), "Unit B;\n");
  EXPECT_FALSE(window_.isWindowModified());
  EXPECT_EQ(window_.Notice().toStdString(), "");

  ASSERT_TRUE(QFile::remove(window_.FilePath()));
  ASSERT_TRUE(QTest::qWaitFor([this] { return !window_.Notice().isEmpty(); }, 10'000));
  EXPECT_EQ(window_.Notice().toStdString(),
            "unit1.pas is no longer on disk; saving writes it again.");
  EXPECT_EQ(SavedUnit(), "Unit B;\r\n");
}

// Unsaved edits are never dropped unasked: Reload asks, is one undo step that Undo takes back,
// and keeps the caret's line. File > Reload (F5) and the bar's Alt+R and Alt+D are its keys.
TEST_F(EditorWindow, ReloadAsksBeforeDroppingEditsAndUndoBringsThemBack) {
  TEditControl& editor = *window_.Editor();
  Open("Unit A;\r\nInterface\r\nUses X;\r\nEnd.\r\n");
  // The window's keys work in the active window, which a closed message box may leave none.
  const auto activate = [this, &editor] {
    window_.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window_));
    editor.setFocus();
  };
  activate();
  PlaceCaret(editor, 23);  // "Uses |X;"
  QTest::keyClicks(&editor, QStringLiteral("{ mine } "));
  WriteUnit("Unit B;\nInterface\nUses Y, Z;\nImplementation\nEnd.\n");
  ASSERT_TRUE(QTest::qWaitFor([this] { return !window_.Notice().isEmpty(); }, 10'000));

  QString asked;
  AnswerNextMessageBox(QMessageBox::Cancel, asked);
  QTest::keyClick(&editor, Qt::Key_F5);
  EXPECT_EQ(asked.toStdString(),
            "unit1.pas has unsaved changes. Reload it from disk and drop them? Undo brings them "
            "back.");
  EXPECT_EQ(editor.Text().toStdString(), "Unit A;\nInterface\nUses { mine } X;\nEnd.\n");
  EXPECT_TRUE(window_.isWindowModified());

  // The bar's Alt+R, a key of its own rather than an "r" typed into the text.
  activate();
  ClickInNextMessageBox(QStringLiteral("&Reload"));
  QTest::keyClick(&editor, Qt::Key_R, Qt::AltModifier);
  EXPECT_EQ(editor.Text().toStdString(), "Unit B;\nInterface\nUses Y, Z;\nImplementation\nEnd.\n");
  EXPECT_FALSE(window_.isWindowModified());
  EXPECT_EQ(window_.Notice().toStdString(), "");
  EXPECT_EQ(CaretLabel(window_).toStdString(), "Line 3, Column 11");  // the line's end
  EXPECT_EQ(FormatLabel(window_).toStdString(), "LF  UTF-8");

  editor.undo();
  EXPECT_EQ(editor.Text().toStdString(), "Unit A;\nInterface\nUses { mine } X;\nEnd.\n");
  EXPECT_TRUE(window_.isWindowModified());
  editor.redo();
  EXPECT_FALSE(window_.isWindowModified());

  // Unedited, Reload asks nothing; Alt+D dismisses the bar.
  activate();
  WriteUnit("Unit C;\n");
  ASSERT_TRUE(QTest::qWaitFor([this] { return !window_.Notice().isEmpty(); }, 10'000));
  QTest::keyClick(&editor, Qt::Key_D, Qt::AltModifier);
  EXPECT_EQ(window_.Notice().toStdString(), "");
  QTest::keyClick(&editor, Qt::Key_F5);
  EXPECT_EQ(editor.Text().toStdString(), "Unit C;\n");
  EXPECT_EQ(CaretLabel(window_).toStdString(), "Line 2, Column 1");  // the last line there is
}

TEST_F(EditorWindow, SavingOverAChangeOnDiskAsksFirst) {
  QAction* save = ActionCalled(window_, QStringLiteral("&Save"));
  ASSERT_NE(save, nullptr);
  const struct {
    QMessageBox::StandardButton answer;
    const char* file;
  } cases[] = {
      {QMessageBox::Cancel, "Unit B;\r\n"},
      {QMessageBox::Save, "{ mine }Unit A;\r\n"},
  };
  for (const auto& c : cases) {
    Open("Unit A;\r\n");
    QTest::keyClicks(window_.Editor(), QStringLiteral("{ mine }"));
    WriteUnit("Unit B;\r\n");
    QString question;
    AnswerNextMessageBox(c.answer, question);
    save->trigger();
    EXPECT_EQ(question.toStdString(),
              "unit1.pas changed on disk since it was opened. Save over that change?");
    EXPECT_EQ(ReadUnit().toStdString(), c.file);
  }
}

}  // namespace
}  // namespace quorvel
