// The editor window with the add-in loaded into this process, driven as a user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "host/editor/edit_window.h"
#include "host/editor/pascal_highlighting_p.h"
#include "host/editor/program_icon.h"
#include "tests/property_dialog.h"

namespace quorvel {
namespace {

QAction* ActionCalled(const QWidget& window, const QString& text) {
  for (QAction* action : window.findChildren<QAction*>()) {
    if (action->text() == text) return action;
  }
  return nullptr;
}

// Answers the next message box with button, keeping its text.
void AnswerNextMessageBox(QMessageBox::StandardButton button, QString& text) {
  QTimer::singleShot(0, [button, &text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    text = box->text();
    box->button(button)->click();
  });
}

QString CaretLabel(const TEditWindow& window) {
  for (const QLabel* label : window.statusBar()->findChildren<QLabel*>()) {
    if (label->text().startsWith(QStringLiteral("Line "))) return label->text();
  }
  return {};
}

QString FormatLabel(const TEditWindow& window) {
  const QList<QLabel*> labels = window.statusBar()->findChildren<QLabel*>();
  return labels.size() < 2 ? QString() : labels.at(1)->text();
}

void PlaceCaret(TEditControl& editor, int position) {
  QTextCursor cursor = editor.textCursor();
  cursor.setPosition(position);
  editor.setTextCursor(cursor);
}

class EditorWindow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    ASSERT_TRUE(addin_.Loaded()) << addin_.Error().toStdString();
    window_.show();
  }

  QString WriteUnit(const QByteArray& bytes) {
    const QString path = folder_.filePath(QStringLiteral("unit1.pas"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
  }

  void Open(const QByteArray& bytes) {
    QString error;
    ASSERT_TRUE(window_.OpenFile(WriteUnit(bytes), error)) << error.toStdString();
  }

  std::string SavedUnit() {
    QString error;
    EXPECT_TRUE(window_.SaveFile(window_.FilePath(), error)) << error.toStdString();
    return ReadUnit().toStdString();
  }

  QByteArray ReadUnit() {
    QFile file(folder_.filePath(QStringLiteral("unit1.pas")));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }

  QTemporaryDir folder_;
  AddinModule addin_{QStringLiteral(QUORVEL_MODULE_PATH)};
  TEditWindow window_{&addin_};
};

TEST_F(EditorWindow, OneUndoTakesBackAWholePaste) {
  StoredDescription both_boxes;
  both_boxes.read_method = both_boxes.write_method = true;
  QWidget* dialog = FindPropertyDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(Describe(*dialog, both_boxes));
  TEditControl& editor = *window_.Editor();
  editor.setPlainText(QStringLiteral("Implementation\n"));
  editor.moveCursor(QTextCursor::End);
  window_.RunVerb(4);
  QTest::keyClicks(&editor, QStringLiteral("x"));
  EXPECT_EQ(editor.Text().toStdString(),
            "Implementation\n"
            "\nFunction .Get : ;\nBegin\n   Get := F;\nEnd;\n"
            "\nProcedure .Set(A : );\nBegin\n   If A <> F Then\n      Begin\n         F := A;\n"
            "      End;\nEnd;\nx");
  editor.undo();
  EXPECT_EQ(editor.Text().toStdString(),
            "Implementation\n"
            "\nFunction .Get : ;\nBegin\n   Get := F;\nEnd;\n"
            "\nProcedure .Set(A : );\nBegin\n   If A <> F Then\n      Begin\n         F := A;\n"
            "      End;\nEnd;\n");
  editor.undo();
  EXPECT_EQ(editor.Text().toStdString(), "Implementation\n");
}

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

TEST_F(EditorWindow, ClosingWithChangesAsksFirst) {
  const struct {
    const char* name;
    QMessageBox::StandardButton answer;
    bool closed;
    const char* file;
  } cases[] = {
      {"cancel", QMessageBox::Cancel, false, "Unit A;\n"},
      {"discard", QMessageBox::Discard, true, "Unit A;\n"},
      {"save", QMessageBox::Save, true, "Unit A;\n{ changed }"},
  };
  for (const auto& c : cases) {
    QString error;
    ASSERT_TRUE(window_.OpenFile(WriteUnit("Unit A;\n"), error));
    window_.show();
    window_.Editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(window_.Editor(), QStringLiteral("{ changed }"));
    QString question;
    AnswerNextMessageBox(c.answer, question);
    window_.close();
    EXPECT_EQ(question.toStdString(), "unit1.pas has unsaved changes. Save them?") << c.name;
    EXPECT_EQ(window_.isVisible(), !c.closed) << c.name;
    EXPECT_EQ(ReadUnit().toStdString(), c.file) << c.name;
  }
}

TEST_F(EditorWindow, AboutNamesTheAddinAndItsIdentity) {
  QAction* about = ActionCalled(window_, QStringLiteral("&About..."));
  ASSERT_NE(about, nullptr);
  QString text;
  AnswerNextMessageBox(QMessageBox::Ok, text);
  about->trigger();
  EXPECT_EQ(text.toStdString(),
            "Quorvel Host\nAn editor for Object Pascal units that hosts an add-in.\n\n"
            "Add-in: " QUORVEL_MODULE_PATH "\nIdentity: Dovrik.Extensions");
}

TEST_F(EditorWindow, AVerbPastesIntoTheActiveOfSeveralWindows) {
  QAction* new_window = ActionCalled(window_, QStringLiteral("New &Window"));
  ASSERT_NE(new_window, nullptr);
  new_window->trigger();
  TEditWindow* second = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* window = qobject_cast<TEditWindow*>(widget);
    if (window != nullptr && window != &window_) second = window;
  }
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second->AddinMenu(), nullptr);
  const std::unique_ptr<TEditWindow> owned(second);
  second->setAttribute(Qt::WA_DeleteOnClose, false);
  second->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(second));

  second->AddinMenu()->actions().at(2)->trigger();  // "Paste Private"
  EXPECT_EQ(second->Editor()->Text().toStdString(), "   F : ;\n");
  EXPECT_EQ(window_.Editor()->Text().toStdString(), "");
}

// As the menu entry starts the host on several files: a window each, in order; a file that
// cannot be opened gets none, only its error.
TEST_F(EditorWindow, SeveralFilesOpenEachInItsOwnWindow) {
  const QString first = WriteUnit("Unit A;\n");
  const QString second = folder_.filePath(QStringLiteral("unit2.pas"));
  QFile(first).copy(second);
  QStringList errors;
  const QList<TEditWindow*> windows = OpenEditWindows(
      &addin_, {first, folder_.filePath(QStringLiteral("missing.pas")), second}, errors);
  std::vector<std::unique_ptr<TEditWindow>> owned(windows.begin(), windows.end());

  ASSERT_EQ(windows.size(), 2);
  EXPECT_EQ(windows[0]->windowTitle().toStdString(), "unit1.pas[*] - Quorvel Host");
  EXPECT_EQ(windows[1]->windowTitle().toStdString(), "unit2.pas[*] - Quorvel Host");
  for (const TEditWindow* window : windows) {
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(window->AddinMenu(), nullptr);
  }
  EXPECT_EQ(errors.join(QLatin1Char('|')).toStdString(),
            "Cannot open " + folder_.filePath(QStringLiteral("missing.pas")).toStdString() +
                ": there is no such file.");
}

TEST_F(EditorWindow, NoFileThatOpensStillGivesOneEmptyWindow) {
  QStringList errors;
  const QList<TEditWindow*> windows = OpenEditWindows(&addin_, {folder_.path()}, errors);
  std::vector<std::unique_ptr<TEditWindow>> owned(windows.begin(), windows.end());
  ASSERT_EQ(windows.size(), 1);
  EXPECT_EQ(windows[0]->windowTitle().toStdString(), "Untitled[*] - Quorvel Host");
  EXPECT_EQ(errors.size(), 1);
}

// The icon is drawn from the SVG compiled into the program, at every size a desktop asks for.
TEST(ProgramIcon, DrawsTheMarkAtEverySize) {
  const QIcon icon = ProgramIcon();
  ASSERT_FALSE(icon.isNull());
  QStringList sizes;
  for (const QSize& size : icon.availableSizes()) sizes << QString::number(size.width());
  EXPECT_EQ(sizes.join(QLatin1Char(' ')).toStdString(), "16 22 24 32 48 64 128 256");

  // At 128 pixels, one pixel per unit of the drawing.
  const QImage image = icon.pixmap(128).toImage();
  const struct {
    const char* what;
    QPoint at;
    QRgb colour;
  } kPixels[] = {
      {"corner, outside the tile", {2, 2}, qRgba(0, 0, 0, 0)},
      {"the tile", {64, 112}, qRgb(0x1d, 0x4f, 0x91)},
      {"inside the ring", {60, 60}, qRgb(0x1d, 0x4f, 0x91)},
      {"the ring", {60, 30}, qRgb(0xff, 0xff, 0xff)},
      {"the tail", {92, 92}, qRgb(0xf5, 0xa6, 0x23)},
  };
  for (const auto& pixel : kPixels) {
    EXPECT_EQ(image.pixel(pixel.at), pixel.colour) << pixel.what;
  }
}

// --- Files kept exactly through the editor ----------------------------------------------------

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

// The stand-ins come from the private use characters the file does not hold; with hardly any
// left, the file is refused rather than changed.
TEST_F(EditorWindow, AFileLeavingNoStandInsIsRefused) {
  QString text = QStringLiteral("\u2029");
  for (char16_t c = 0xE000; c <= 0xF8FD; ++c) text.append(QChar(c));
  Open("Unit A;\r\n");
  QString error;
  EXPECT_FALSE(window_.OpenFile(WriteUnit(text.toUtf8()), error));
  EXPECT_EQ(error.toStdString(),
            "Cannot open " + window_.FilePath().toStdString() +
                ": it holds characters the editor shows through stand-ins, and almost every "
                "private use character too.");
  EXPECT_EQ(window_.Editor()->Text().toStdString(), "Unit A;\n");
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

TEST_F(EditorWindow, AFileHoldingZeroBytesIsReadOnly) {
  Open(QByteArray("Unit A;\0\r\n", 10));
  EXPECT_TRUE(window_.Editor()->isReadOnly());
  EXPECT_EQ(window_.Notice().toStdString(),
            "unit1.pas holds zero bytes, as a binary file does: it is open read-only.");
  window_.RunVerb(2);  // Paste Private
  EXPECT_EQ(SavedUnit(), std::string("Unit A;\0\r\n", 10));
}

TEST_F(EditorWindow, AChangeOnDiskIsOfferedForReload) {
  Open("Unit A;\r\n");
  QTest::keyClicks(window_.Editor(), QStringLiteral("{ mine }"));
  WriteUnit("Unit B;\r\n");
  ASSERT_TRUE(QTest::qWaitFor([this] { return !window_.Notice().isEmpty(); }, 10'000));
  EXPECT_EQ(window_.Notice().toStdString(),
            "unit1.pas changed on disk. Reloading discards the changes made here.");

  QAction* reload = ActionCalled(window_, QStringLiteral("&Reload"));
  ASSERT_NE(reload, nullptr);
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

TEST_F(EditorWindow, HighlightsOnlyOnceShown) {
  TEditWindow hidden;
  QString error;
  ASSERT_TRUE(hidden.OpenFile(WriteUnit("Unit A;\r\n"), error));
  EXPECT_EQ(hidden.Editor()->document()->findChildren<PascalHighlighting*>().size(), 0);
  hidden.show();
  ASSERT_EQ(hidden.Editor()->document()->findChildren<PascalHighlighting*>().size(), 1);
  ASSERT_TRUE(QTest::qWaitFor(
      [&hidden] { return !hidden.Editor()->document()->begin().layout()->formats().isEmpty(); }));
}

}  // namespace
}  // namespace quorvel
