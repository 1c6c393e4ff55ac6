// The editor window with the add-in loaded into this process, driven as a user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "host.h"

namespace {

// Returns the first descendant action whose text matches exactly, ampersand included, or null if
// there is none.
QAction* ActionCalled(const QWidget& window, const QString& text) {
  for (QAction* action : window.findChildren<QAction*>()) {
    if (action->text() == text) return action;
  }
  return nullptr;
}

// Answers the next message box with button, keeping its text.
void AnswerNextMessageBox(QMessageBox::StandardButton button, QString& text) {
  // A zero-delay timer runs once the modal box's own event loop has started. If the active modal
  // widget is not a message box, nothing is clicked and text is left as it was. text is held by
  // reference, so the caller's string must outlive the timer.
  QTimer::singleShot(0, [button, &text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    text = box->text();
    box->button(button)->click();
  });
}

// Returns the status bar label that starts with "Line ", or an empty string if there is none.
QString CaretLabel(const TEditWindow& window) {
  for (const QLabel* label : window.statusBar()->findChildren<QLabel*>()) {
    if (label->text().startsWith(QStringLiteral("Line "))) return label->text();
  }
  return {};
}

class EditorWindow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    ASSERT_TRUE(addin_.Loaded()) << addin_.Error().toStdString();
    window_.show();
  }

  QString WriteUnit(const char* bytes) {
    const QString path = folder_.filePath(QStringLiteral("unit1.pas"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // The QFile closes when it goes out of scope at the return, so the bytes are on disk before
    // the caller uses the path.
    file.write(bytes);
    return path;
  }

  QByteArray ReadUnit() {
    QFile file(folder_.filePath(QStringLiteral("unit1.pas")));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }

  QTemporaryDir folder_;
  AddinModule addin_{QStringLiteral(QUORVEL_MODULE_PATH)};
  // Members are built in the order they are declared, so addin_ exists before window_ takes its
  // address, and it is destroyed after the window.
  TEditWindow window_{&addin_};
};

TEST_F(EditorWindow, OneUndoTakesBackAWholePaste) {
  // Both boxes are ticked on every top-level widget that inherits TQuorvel; the expected text
  // below holds both a Get function and a Set procedure.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->inherits("TQuorvel")) continue;
    window->findChild<QCheckBox*>(QStringLiteral("ReadMethod"))->setChecked(true);
    window->findChild<QCheckBox*>(QStringLiteral("WriteMethod"))->setChecked(true);
  }
  TEditControl& editor = *window_.Editor();
  editor.setPlainText(QStringLiteral("Implementation\n"));
  editor.moveCursor(QTextCursor::End);
  // Verb 4 pastes at the end and then "x" is typed. The first undo removes only the "x", and the
  // second removes the whole paste in one step.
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
    // Each case reopens the file and shows the window again, because the case before may have
    // closed it.
    window_.show();
    window_.Editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(window_.Editor(), QStringLiteral("{ changed }"));
    QString question;
    // The answer is queued before close(), since the modal question holds close() until it is
    // answered.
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
  // The unique_ptr owns the new window, and with WA_DeleteOnClose off, closing it does not delete
  // it, so it is freed only once.
  const std::unique_ptr<TEditWindow> owned(second);
  second->setAttribute(Qt::WA_DeleteOnClose, false);
  second->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(second));

  // The verb's text lands only in the active second window, and the first one stays empty.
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
  // The returned windows are owned here and deleted when the test ends.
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
  // A folder cannot be opened as a file, so it gives one error, yet an empty Untitled window is
  // still made.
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
  // The sizes are listed in the order availableSizes returns them.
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
    // The colours are compared as whole ARGB values, so an opaque colour and a transparent pixel
    // count as different.
    EXPECT_EQ(image.pixel(pixel.at), pixel.colour) << pixel.what;
  }
}

}  // namespace
