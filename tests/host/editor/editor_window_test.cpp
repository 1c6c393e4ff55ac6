// SPDX-License-Identifier: MIT
// The editor window's own parts, driven as a user would: its windows, menus, keys, verbs and drops.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <map>
#include <memory>
#include <vector>

#include "host/editor/pascal_highlighting_p.h"
#include "host/editor/program_icon.h"
#include "sdk/version.h"
#include "tests/host/editor/editor_window_fixture.h"
#include "tests/property_dialog.h"

namespace quorvel {
namespace {

TEST_F(EditorWindow, OneUndoTakesBackAWholePaste) {
  // Ticking both boxes makes the add-in's dialog describe a read and a write method, so the paste
  // below brings a Function and a Procedure, many lines in one insertion.
  StoredDescription both_boxes;
  both_boxes.read_method = both_boxes.write_method = true;
  QWidget* dialog = FindPropertyDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(Describe(*dialog, both_boxes));
  TEditControl& editor = *window_.Editor();
  editor.setPlainText(QStringLiteral("Implementation\n"));
  editor.moveCursor(QTextCursor::End);
  // Verb 4 inserts both methods at the caret, which sits at the end of the text, after
  // "Implementation\n".
  window_.RunVerb(4);
  // The "x" typed after the paste is a separate undo step, so the first undo below removes only
  // it.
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
  // The second undo removes every pasted line at once and returns to the text set at the start;
  // this shows that the verb's insertion is a single undo step.
  editor.undo();
  EXPECT_EQ(editor.Text().toStdString(), "Implementation\n");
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
  // Each case writes unit1.pas afresh with "Unit A;\n", so text saved by an earlier case never
  // carries into the next one.
  for (const auto& c : cases) {
    QString error;
    ASSERT_TRUE(window_.OpenFile(WriteUnit("Unit A;\n"), error));
    // The window must be shown first; only then does isVisible afterwards tell whether close went
    // through or was cancelled.
    window_.show();
    window_.Editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(window_.Editor(), QStringLiteral("{ changed }"));
    QString question;
    // The helper answers the next message box with the case's button and keeps that box's text in
    // question, because close() raises the box and waits on it.
    AnswerNextMessageBox(c.answer, question);
    window_.close();
    EXPECT_EQ(question.toStdString(), "unit1.pas has unsaved changes. Save them?") << c.name;
    EXPECT_EQ(window_.isVisible(), !c.closed) << c.name;
    // Only Save writes the typed text to disk; with Cancel and Discard the file stays as it was
    // opened.
    EXPECT_EQ(ReadUnit().toStdString(), c.file) << c.name;
  }
}

TEST_F(EditorWindow, AboutNamesTheAddinAndItsIdentity) {
  QAction* about = ActionCalled(window_, QStringLiteral("&About..."));
  ASSERT_NE(about, nullptr);
  QString text;
  AnswerNextMessageBox(QMessageBox::Ok, text);
  about->trigger();
  // QUORVEL_VERSION and QUORVEL_MODULE_PATH are string literals, so they join the surrounding
  // literals at compile time into one expected text.
  EXPECT_EQ(text.toStdString(), "Quorvel Host " QUORVEL_VERSION
                                "\nAn editor for Object Pascal units that hosts an add-in.\n\n"
                                "Add-in: " QUORVEL_MODULE_PATH "\nIdentity: Dovrik.Extensions");
}

TEST_F(EditorWindow, AVerbPastesIntoTheActiveOfSeveralWindows) {
  QAction* new_window = ActionCalled(window_, QStringLiteral("New &Window"));
  ASSERT_NE(new_window, nullptr);
  new_window->trigger();
  TEditWindow* second = nullptr;
  // New Window adds one more top-level window; the loop finds it as the TEditWindow that is not
  // the fixture's.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* window = qobject_cast<TEditWindow*>(widget);
    if (window != nullptr && window != &window_) second = window;
  }
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second->AddinMenu(), nullptr);
  // The test takes ownership, so delete-on-close is turned off next; otherwise Qt and the
  // unique_ptr would both delete the window.
  const std::unique_ptr<TEditWindow> owned(second);
  second->setAttribute(Qt::WA_DeleteOnClose, false);
  second->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(second));

  // The third add-in item, the one the keys test names "Paste Private", lands in the active second
  // window and leaves window_ empty.
  second->AddinMenu()->actions().at(2)->trigger();  // "Paste Private"
  EXPECT_EQ(second->Editor()->Text().toStdString(), "   F : ;\n");
  EXPECT_EQ(window_.Editor()->Text().toStdString(), "");
}

// As the menu entry starts the host on several files: a window each, in order; a name not there
// yet is a new unit under that name, saved there; a file in a missing folder gets no window, only
// its error.
TEST_F(EditorWindow, SeveralFilesOpenEachInItsOwnWindow) {
  const QString first = WriteUnit("Unit A;\n");
  const QString second = folder_.filePath(QStringLiteral("unit2.pas"));
  QFile(first).copy(second);
  const QString missing = folder_.filePath(QStringLiteral("missing.pas"));
  const QString nowhere = folder_.filePath(QStringLiteral("none/unit3.pas"));
  QStringList errors;
  // The list holds a file, an absent name in an existing folder, a name in an absent folder, and a
  // copy of the file, in that order.
  const QList<TEditWindow*> windows =
      OpenEditWindows(&addin_, {first, missing, nowhere, second}, errors);
  std::vector<std::unique_ptr<TEditWindow>> owned(windows.begin(), windows.end());

  // Three windows come back in the order given, because only the name in the absent folder gets
  // none.
  ASSERT_EQ(windows.size(), 3);
  EXPECT_EQ(windows[0]->windowTitle().toStdString(), "unit1.pas[*] - Quorvel Host");
  EXPECT_EQ(windows[1]->windowTitle().toStdString(), "missing.pas[*] - Quorvel Host");
  EXPECT_EQ(windows[2]->windowTitle().toStdString(), "unit2.pas[*] - Quorvel Host");
  for (const TEditWindow* window : windows) {
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(window->AddinMenu(), nullptr);
  }
  EXPECT_EQ(errors.join(QLatin1Char('|')).toStdString(),
            "Cannot open " + nowhere.toStdString() + ": the folder " +
                folder_.filePath(QStringLiteral("none")).toStdString() + " does not exist.");

  // Opening an absent name does not create it on disk; only the Save below writes it.
  EXPECT_FALSE(QFile::exists(missing));
  QTest::keyClicks(windows[1]->Editor(), QStringLiteral("Unit B;"));
  ActionCalled(*windows[1], QStringLiteral("&Save"))->trigger();
  QFile saved(missing);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll().toStdString(), "Unit B;");
  // The title keeps its "[*]" mark, which Qt shows only while the window is modified.
  EXPECT_EQ(windows[1]->windowTitle().toStdString(), "missing.pas[*] - Quorvel Host");
}

TEST_F(EditorWindow, NoFileThatOpensStillGivesOneEmptyWindow) {
  QStringList errors;
  // A folder is not a file, so it cannot open: it gives one error, yet the call still returns a
  // window.
  const QList<TEditWindow*> windows = OpenEditWindows(&addin_, {folder_.path()}, errors);
  std::vector<std::unique_ptr<TEditWindow>> owned(windows.begin(), windows.end());
  ASSERT_EQ(windows.size(), 1);
  // The fixture's window is "Untitled" already.
  EXPECT_EQ(windows[0]->windowTitle().toStdString(), "Untitled 2[*] - Quorvel Host");
  // The folder's failure gives exactly one error.
  EXPECT_EQ(errors.size(), 1);
}

// As in other editors, New puts a new document beside the file shown, never in its place, and
// each new document has a name of its own while the others are open.
TEST_F(EditorWindow, NewDocumentsComeBesideTheFileAndAreNumbered) {
  Open("Unit A;\n");
  // The lambda collects every TEditWindow except window_ and takes ownership of each, turning
  // delete-on-close off so that only the unique_ptr deletes it.
  const auto others = [this] {
    std::vector<std::unique_ptr<TEditWindow>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* window = qobject_cast<TEditWindow*>(widget);
      if (window == nullptr || window == &window_) continue;
      window->setAttribute(Qt::WA_DeleteOnClose, false);
      windows.emplace_back(window);
    }
    return windows;
  };
  // window_ shows unit1.pas, so New opens a separate untitled window and leaves the file where it
  // is.
  ActionCalled(window_, QStringLiteral("&New"))->trigger();
  std::vector<std::unique_ptr<TEditWindow>> created = others();
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(window_.windowTitle().toStdString(), "unit1.pas[*] - Quorvel Host");
  EXPECT_EQ(created[0]->windowTitle().toStdString(), "Untitled[*] - Quorvel Host");

  // New in an untouched new document is that document; New Window makes another.
  ActionCalled(*created[0], QStringLiteral("&New"))->trigger();
  ActionCalled(*created[0], QStringLiteral("New &Window"))->trigger();
  // This scan skips window_ and the first new window, so it picks up only what the two actions
  // just created.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* window = qobject_cast<TEditWindow*>(widget);
    if (window == nullptr || window == &window_ || window == created[0].get()) continue;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    created.emplace_back(window);
  }
  // Only one more window appears, made by New Window: New in the untouched untitled window made
  // none.
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(created[1]->windowTitle().toStdString(), "Untitled 2[*] - Quorvel Host");
}

// The icon is drawn from the SVG compiled into the program, at every size a desktop asks for.
TEST(ProgramIcon, DrawsTheMarkAtEverySize) {
  const QIcon icon = ProgramIcon();
  ASSERT_FALSE(icon.isNull());
  QStringList sizes;
  // The sizes are listed by width, in the order availableSizes gives them.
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
  // The comparison is of the whole QRgb, alpha included, so the transparent corner must be fully
  // clear.
  for (const auto& pixel : kPixels) {
    EXPECT_EQ(image.pixel(pixel.at), pixel.colour) << pixel.what;
  }
}

// The verb tells the host nothing; what it did is read from the clipboard and the document.
TEST_F(EditorWindow, AVerbKnowsWhetherItsTextLanded) {
  window_.Editor()->setPlainText(QStringLiteral("Unit A;\n"));
  // Verb 2 within range reports an empty failure.
  EXPECT_EQ(window_.RunVerb(2).failure.toStdString(), "");
  // Verbs outside 0 to 4, above or below, get one message that names the valid range.
  EXPECT_EQ(window_.RunVerb(5).failure.toStdString(),
            "the add-in has no verb 5 (its verbs are 0 to 4)");
  EXPECT_EQ(window_.RunVerb(-1).failure.toStdString(),
            "the add-in has no verb -1 (its verbs are 0 to 4)");

  // Another program that takes the clipboard back at once, each time it changes.
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QString taken = QStringLiteral("another program's text");
  // On each clipboard change, the handler puts the other program's text back. The inequality check
  // stops its own setText, which raises dataChanged again, from looping.
  const QMetaObject::Connection thief =
      QObject::connect(clipboard, &QClipboard::dataChanged, [clipboard, &taken] {
        if (clipboard->text() != taken) clipboard->setText(taken);
      });
  const VerbOutcome refused = window_.RunVerb(2);
  // The connection is dropped at once, so later clipboard use in this test and in others is left
  // alone.
  QObject::disconnect(thief);
  EXPECT_EQ(refused.failure.toStdString(),
            "Paste Private: nothing was pasted: another program kept the clipboard");
  EXPECT_TRUE(refused.said_by_addin);
  EXPECT_EQ(window_.Editor()->Text().toStdString(), "   F : ;\nUnit A;\n");
}

TEST_F(EditorWindow, HighlightsOnlyOnceShown) {
  TEditWindow hidden;
  QString error;
  ASSERT_TRUE(hidden.OpenFile(WriteUnit("Unit A;\r\n"), error));
  // While the window is hidden, its document has no PascalHighlighting child, even with a file
  // open.
  EXPECT_EQ(hidden.Editor()->document()->findChildren<PascalHighlighting*>().size(), 0);
  hidden.show();
  ASSERT_EQ(hidden.Editor()->document()->findChildren<PascalHighlighting*>().size(), 1);
  // The highlighter's formats may arrive after show returns, so the test waits until the first
  // block's layout carries any.
  ASSERT_TRUE(QTest::qWaitFor(
      [&hidden] { return !hidden.Editor()->document()->begin().layout()->formats().isEmpty(); }));
}

TEST_F(EditorWindow, CutAndCopyFollowTheSelection) {
  Open("Unit A;\n");
  QAction* cut = ActionCalled(window_, QStringLiteral("Cu&t"));
  QAction* copy = ActionCalled(window_, QStringLiteral("&Copy"));
  EXPECT_FALSE(cut->isEnabled());
  EXPECT_FALSE(copy->isEnabled());
  // Any selection enables both actions; collapsing it again with a caret at 0 disables them.
  window_.Editor()->selectAll();
  EXPECT_TRUE(cut->isEnabled());
  EXPECT_TRUE(copy->isEnabled());
  PlaceCaret(*window_.Editor(), 0);
  EXPECT_FALSE(cut->isEnabled());
  EXPECT_FALSE(copy->isEnabled());
}

// Every key of the window does one thing, the add-in's items have theirs, and a real key press
// pastes into this window.
TEST_F(EditorWindow, TheAddinsItemsHaveKeysThatClashWithNothing) {
  // Each key string maps to the text of the first action that owns it, so a second owner fails
  // with both names in the message.
  std::map<QString, QString> owner;
  for (const QAction* action : window_.findChildren<QAction*>()) {
    for (const QKeySequence& key : action->shortcuts()) {
      const QString name = key.toString();
      EXPECT_FALSE(owner.count(name)) << name.toStdString() << ": " << action->text().toStdString()
                                      << " and " << owner[name].toStdString();
      owner[name] = action->text();
    }
  }
  QStringList addin_keys;
  for (const QAction* action : window_.AddinMenu()->actions()) {
    addin_keys << action->text() + QStringLiteral(" ") + action->shortcut().toString();
  }
  // The add-in's five items carry Ctrl+Alt+1 to Ctrl+Alt+5, in the order the menu lists them.
  EXPECT_EQ(addin_keys.join(QLatin1Char('|')).toStdString(),
            "Set Properties... Ctrl+Alt+1|Paste Published Ctrl+Alt+2|Paste Private Ctrl+Alt+3|"
            "Paste Protected Ctrl+Alt+4|Paste Method(s) Ctrl+Alt+5");

  // Shortcuts fire only in the active window, so it is activated and the editor focused before the
  // real key press.
  window_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  window_.Editor()->setFocus();
  // Ctrl+Alt+3 runs the third item, Paste Private, whose text is the whole of the empty editor
  // afterwards.
  QTest::keyClick(window_.Editor(), Qt::Key_3, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(window_.Editor()->Text().toStdString(), "   F : ;\n");
}

// Files dropped on the text open, the first in this untouched window and the next in a new one;
// text dropped there is still text.
TEST_F(EditorWindow, DroppedFilesOpenAndDroppedTextIsText) {
  const QString first = WriteUnit("Unit A;\n");
  const QString second = FilePathOf("unit2.pas");
  QFile(first).copy(second);
  QWidget* target = window_.Editor()->viewport();
  // The lambda sends enter, move and drop at the viewport's centre, as a real drag would, and
  // returns whether the drop was accepted.
  const auto drop = [target](QMimeData& data) {
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
  };
  // This snapshot of the top-level widgets lets the scan below find only the windows the drop
  // created.
  const QList<QWidget*> before = QApplication::topLevelWidgets();
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
  EXPECT_TRUE(drop(files));
  // window_ is untouched, so the first dropped file loads into it; the second goes to a new
  // window.
  EXPECT_EQ(window_.FilePath(), first);
  std::vector<std::unique_ptr<TEditWindow>> opened;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* window = qobject_cast<TEditWindow*>(widget);
    if (window != nullptr && !before.contains(widget)) opened.emplace_back(window);
  }
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]->FilePath(), second);
  EXPECT_EQ(opened[0]->Editor()->Text().toStdString(), "Unit A;\n");

  QMimeData text;
  text.setText(QStringLiteral("Uses Graphics;"));
  // Dropped plain text is inserted as text and opens nothing, so window_ keeps its file path.
  EXPECT_TRUE(drop(text));
  EXPECT_EQ(window_.FilePath(), first);
  EXPECT_TRUE(window_.Editor()->Text().contains(QStringLiteral("Uses Graphics;")));
}

}  // namespace
}  // namespace quorvel
