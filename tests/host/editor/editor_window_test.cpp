// SPDX-License-Identifier: MIT
// The editor window with the add-in loaded into this process, driven as a user would.
#include <dirent.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/editor/edit_window.h"
#include "host/editor/pascal_highlighting_p.h"
#include "host/editor/program_icon.h"
#include "host/editor/recent_files.h"
#include "host/files/file_name.h"
#include "sdk/version.h"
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

// Clicks the button called caption in the next message box.
void ClickInNextMessageBox(const QString& caption) {
  QTimer::singleShot(0, [caption] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    for (QAbstractButton* button : box->buttons()) {
      if (button->text() == caption) button->click();
    }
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
    // Recent files go to a scratch folder, never to the user's settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder_.filePath("config"));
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

  QString FilePathOf(const char* name) const { return folder_.filePath(QString::fromUtf8(name)); }

  // A file named by bytes that need not be UTF-8, as Qt's own names could not hold them.
  QString BytesNamed(const QByteArray& name) const {
    return FileNameFromBytes(QFile::encodeName(folder_.path()) + '/' + name);
  }
  void PutBytesNamed(const QByteArray& name, const QByteArray& text) const {
    std::FILE* file = std::fopen(FileNameBytes(BytesNamed(name)).constData(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), file);
    std::fclose(file);
  }
  // ghost\xFF.pas, whose name is not UTF-8, beside its twin whose name holds U+FFFD itself, as
  // a lossy name would become.
  QString PutGhostAndTwin() const {
    PutBytesNamed("ghost\xFF.pas", "Unit Ghost;\nInterface\nUses X;\nEnd.\n");
    PutBytesNamed("ghost\xEF\xBF\xBD.pas", "Unit Other;\n");
    return BytesNamed("ghost\xFF.pas");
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
  EXPECT_EQ(text.toStdString(), "Quorvel Host " QUORVEL_VERSION
                                "\nAn editor for Object Pascal units that hosts an add-in.\n\n"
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
  const QList<TEditWindow*> windows =
      OpenEditWindows(&addin_, {first, missing, nowhere, second}, errors);
  std::vector<std::unique_ptr<TEditWindow>> owned(windows.begin(), windows.end());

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

  EXPECT_FALSE(QFile::exists(missing));
  QTest::keyClicks(windows[1]->Editor(), QStringLiteral("Unit B;"));
  ActionCalled(*windows[1], QStringLiteral("&Save"))->trigger();
  QFile saved(missing);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll().toStdString(), "Unit B;");
  EXPECT_EQ(windows[1]->windowTitle().toStdString(), "missing.pas[*] - Quorvel Host");
}

// A name that is not UTF-8 opens, shows (with U+FFFD for its odd byte) and saves the file it
// names: never a new unit, never the file whose name holds U+FFFD itself, never a second file.
TEST_F(EditorWindow, ANameThatIsNotUtf8IsItsBytes) {
  const QByteArray folder = QFile::encodeName(folder_.path());
  const auto put = [&folder](const char* name, const char* text) {
    FILE* file = std::fopen((folder + "/" + name).constData(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs(text, file);
    std::fclose(file);
  };
  put("ghost\xFF.pas", "Unit Ghost;\n");
  put("ghost\xEF\xBF\xBD.pas", "Unit Other;\n");
  const QString ghost = FileNameFromBytes(folder + "/ghost\xFF.pas");
  QStringList errors;
  const QList<TEditWindow*> windows = OpenEditWindows(&addin_, {ghost}, errors);
  std::vector<std::unique_ptr<TEditWindow>> owned(windows.begin(), windows.end());
  ASSERT_EQ(windows.size(), 1);
  TEditWindow& window = *windows[0];
  EXPECT_EQ(errors.join(u'|').toStdString(), "");
  EXPECT_EQ(window.Editor()->Text().toStdString(), "Unit Ghost;\n");
  EXPECT_EQ(window.windowTitle().toStdString(), "ghost\xEF\xBF\xBD.pas[*] - Quorvel Host");
  QTest::keyClicks(window.Editor(), QStringLiteral("{ saved } "));
  ActionCalled(window, QStringLiteral("&Save"))->trigger();
  std::FILE* file = std::fopen((folder + "/ghost\xFF.pas").constData(), "rb");
  ASSERT_NE(file, nullptr);
  char buffer[64] = {};
  std::fread(buffer, 1, sizeof buffer - 1, file);
  std::fclose(file);
  EXPECT_STREQ(buffer, "{ saved } Unit Ghost;\n");
  // The folder's names as bytes: Qt's listing would show both as the same text.
  std::vector<std::string> names;
  DIR* const entries = ::opendir(folder.constData());
  ASSERT_NE(entries, nullptr);
  while (const dirent* entry = ::readdir(entries)) {
    if (entry->d_name[0] != '.' && entry->d_type == DT_REG) names.emplace_back(entry->d_name);
  }
  ::closedir(entries);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ghost\xEF\xBF\xBD.pas", "ghost\xFF.pas"}));
}

TEST_F(EditorWindow, AChangeOnDiskToANameThatIsNotUtf8IsNoticed) {
  const QString ghost = PutGhostAndTwin();
  QString error;
  ASSERT_TRUE(window_.OpenFile(ghost, error)) << error.toStdString();
  QProcess writer;
  writer.setWorkingDirectory(folder_.path());
  writer.start(QStringLiteral("/bin/sh"),
               {QStringLiteral("-c"),
                QStringLiteral("printf 'Unit Changed;\\n' > \"$(printf 'ghost\\377.pas')\"")});
  ASSERT_TRUE(writer.waitForFinished(10'000));
  ASSERT_EQ(writer.exitCode(), 0);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !window_.Notice().isEmpty(); }, 10'000));
  EXPECT_EQ(window_.Notice().toStdString(), "ghost\xEF\xBF\xBD.pas changed on disk.");
  ActionCalled(window_, QStringLiteral("&Reload"))->trigger();
  EXPECT_EQ(window_.Editor()->Text().toStdString(), "Unit Changed;\n");
}

// The recent files survive the settings file as the bytes of their names, so the next start
// reopens the file itself, not its twin.
TEST_F(EditorWindow, OpenRecentReopensANameThatIsNotUtf8) {
  const QString ghost = PutGhostAndTwin();
  const QString twin = BytesNamed("ghost\xEF\xBF\xBD.pas");
  QStringList errors;
  {
    const QList<TEditWindow*> windows = OpenEditWindows(&addin_, {twin, ghost}, errors);
    std::vector<std::unique_ptr<TEditWindow>> owned(windows.begin(), windows.end());
  }
  ASSERT_EQ(errors.join(u'|').toStdString(), "");
  // Read afresh, as the next start reads it: a copy no settings object in this process has read.
  const QString next = folder_.filePath(QStringLiteral("next/quorvel"));
  ASSERT_TRUE(QDir().mkpath(next));
  ASSERT_TRUE(QFile::copy(folder_.filePath(QStringLiteral("config/quorvel/quorvel-host.conf")),
                          next + QStringLiteral("/quorvel-host.conf")));
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     folder_.filePath(QStringLiteral("next")));
  EXPECT_EQ(RecentFiles(), QStringList({ghost, twin}));

  QMenu* recent = nullptr;
  for (QMenu* menu : window_.findChildren<QMenu*>()) {
    if (menu->title() == QStringLiteral("Open &Recent")) recent = menu;
  }
  ASSERT_NE(recent, nullptr);
  emit recent->aboutToShow();
  ASSERT_EQ(recent->actions().size(), 2);
  EXPECT_EQ(recent->actions().at(0)->text(), QStringLiteral("&1 ") + ShownFileName(ghost));
  recent->actions().at(0)->trigger();
  EXPECT_EQ(window_.FilePath(), ghost);
  EXPECT_EQ(window_.Editor()->Text().toStdString(), "Unit Ghost;\nInterface\nUses X;\nEnd.\n");
}

// Whether the whole argument names a file is asked of its bytes: a lossy name would find the
// twin "ghost\uFFFD.pas:3" and miss "ghost\xFF.pas:5".
TEST_F(EditorWindow, ALineAfterANameThatIsNotUtf8IsReadByItsBytes) {
  const QString ghost = PutGhostAndTwin();
  PutBytesNamed("ghost\xEF\xBF\xBD.pas:3", "");
  PutBytesNamed("ghost\xFF.pas:5", "");
  const struct {
    QByteArray argument;
    QByteArray path;
    int line;
  } cases[] = {
      {"ghost\xFF.pas:3", "ghost\xFF.pas", 3},
      {"ghost\xFF.pas:5", "ghost\xFF.pas:5", 0},
  };
  for (const auto& c : cases) {
    const UnitToOpen unit = UnitFromArgument(BytesNamed(c.argument));
    EXPECT_EQ(unit.path, BytesNamed(c.path)) << c.argument.toStdString();
    EXPECT_EQ(unit.line, c.line) << c.argument.toStdString();
  }

  QStringList errors;
  const QList<TEditWindow*> windows =
      OpenEditWindows(&addin_, {UnitFromArgument(BytesNamed("ghost\xFF.pas:3"))}, errors);
  std::vector<std::unique_ptr<TEditWindow>> owned(windows.begin(), windows.end());
  ASSERT_EQ(windows.size(), 1);
  EXPECT_EQ(errors.join(u'|').toStdString(), "");
  EXPECT_EQ(windows[0]->FilePath(), ghost);
  EXPECT_EQ(CaretLabel(*windows[0]).toStdString(), "Line 3, Column 1");
}

TEST_F(EditorWindow, NoFileThatOpensStillGivesOneEmptyWindow) {
  QStringList errors;
  const QList<TEditWindow*> windows = OpenEditWindows(&addin_, {folder_.path()}, errors);
  std::vector<std::unique_ptr<TEditWindow>> owned(windows.begin(), windows.end());
  ASSERT_EQ(windows.size(), 1);
  // The fixture's window is "Untitled" already.
  EXPECT_EQ(windows[0]->windowTitle().toStdString(), "Untitled 2[*] - Quorvel Host");
  EXPECT_EQ(errors.size(), 1);
}

// As in other editors, New puts a new document beside the file shown, never in its place, and
// each new document has a name of its own while the others are open.
TEST_F(EditorWindow, NewDocumentsComeBesideTheFileAndAreNumbered) {
  Open("Unit A;\n");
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
  ActionCalled(window_, QStringLiteral("&New"))->trigger();
  std::vector<std::unique_ptr<TEditWindow>> created = others();
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(window_.windowTitle().toStdString(), "unit1.pas[*] - Quorvel Host");
  EXPECT_EQ(created[0]->windowTitle().toStdString(), "Untitled[*] - Quorvel Host");

  // New in an untouched new document is that document; New Window makes another.
  ActionCalled(*created[0], QStringLiteral("&New"))->trigger();
  ActionCalled(*created[0], QStringLiteral("New &Window"))->trigger();
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* window = qobject_cast<TEditWindow*>(widget);
    if (window == nullptr || window == &window_ || window == created[0].get()) continue;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    created.emplace_back(window);
  }
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(created[1]->windowTitle().toStdString(), "Untitled 2[*] - Quorvel Host");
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

// The verb tells the host nothing; what it did is read from the clipboard and the document.
TEST_F(EditorWindow, AVerbKnowsWhetherItsTextLanded) {
  window_.Editor()->setPlainText(QStringLiteral("Unit A;\n"));
  EXPECT_EQ(window_.RunVerb(2).failure.toStdString(), "");
  EXPECT_EQ(window_.RunVerb(5).failure.toStdString(),
            "the add-in has no verb 5 (its verbs are 0 to 4)");
  EXPECT_EQ(window_.RunVerb(-1).failure.toStdString(),
            "the add-in has no verb -1 (its verbs are 0 to 4)");

  // Another program that takes the clipboard back at once, each time it changes.
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QString taken = QStringLiteral("another program's text");
  const QMetaObject::Connection thief =
      QObject::connect(clipboard, &QClipboard::dataChanged, [clipboard, &taken] {
        if (clipboard->text() != taken) clipboard->setText(taken);
      });
  const VerbOutcome refused = window_.RunVerb(2);
  QObject::disconnect(thief);
  EXPECT_EQ(refused.failure.toStdString(),
            "Paste Private: nothing was pasted: another program kept the clipboard");
  EXPECT_TRUE(refused.said_by_addin);
  EXPECT_EQ(window_.Editor()->Text().toStdString(), "   F : ;\nUnit A;\n");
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

// --- Living in the editor: lines, keys, names, drops ------------------------------------------

// Runs answer on the next modal dialog of type T (a file or an input dialog) once it shows.
template <typename T>
void AnswerNextDialog(std::function<void(T&)> answer, bool& shown) {
  QTimer::singleShot(0, [answer, &shown] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    shown = dialog != nullptr;
    if (dialog != nullptr) answer(*dialog);
  });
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

TEST_F(EditorWindow, CutAndCopyFollowTheSelection) {
  Open("Unit A;\n");
  QAction* cut = ActionCalled(window_, QStringLiteral("Cu&t"));
  QAction* copy = ActionCalled(window_, QStringLiteral("&Copy"));
  EXPECT_FALSE(cut->isEnabled());
  EXPECT_FALSE(copy->isEnabled());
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
  EXPECT_EQ(addin_keys.join(QLatin1Char('|')).toStdString(),
            "Set Properties... Ctrl+Alt+1|Paste Published Ctrl+Alt+2|Paste Private Ctrl+Alt+3|"
            "Paste Protected Ctrl+Alt+4|Paste Method(s) Ctrl+Alt+5");

  window_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  window_.Editor()->setFocus();
  QTest::keyClick(window_.Editor(), Qt::Key_3, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(window_.Editor()->Text().toStdString(), "   F : ;\n");
}

// A file its owner marked read-only (no write permission for anyone: as root too) says so, and
// saving asks for another name instead of writing it.
TEST_F(EditorWindow, AReadOnlyFileSaysSoAndIsSavedElsewhere) {
  const QString path = WriteUnit("Unit A;\n");
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
  QString error;
  ASSERT_TRUE(window_.OpenFile(path, error)) << error.toStdString();
  EXPECT_EQ(window_.windowTitle().toStdString(), "unit1.pas [read-only][*] - Quorvel Host");
  QStringList status;
  for (const QLabel* label : window_.statusBar()->findChildren<QLabel*>()) {
    if (label->isVisible()) status << label->text();
  }
  EXPECT_EQ(status.join(QLatin1Char('|')).toStdString(), "Line 1, Column 1|LF  UTF-8|Read-only");

  // Save asks for a name and says why; its columns show what they hold, not "676...tes".
  QTest::keyClicks(window_.Editor(), QStringLiteral("x"));
  bool asked = false;
  QString title;
  bool columns_readable = false;
  QString protected_question;
  AnswerNextDialog<QFileDialog>(
      [&](QFileDialog& dialog) {
        title = dialog.windowTitle();
        const QTreeView* view = dialog.findChild<QTreeView*>();
        columns_readable =
            view != nullptr && QTest::qWaitFor([view] {
              if (view->model() == nullptr || view->model()->rowCount(view->rootIndex()) == 0) {
                return false;
              }
              for (int column = 1; column < 4; ++column) {
                const QAbstractItemView* items = view;  // where the hint is public
                if (view->columnWidth(column) < items->sizeHintForColumn(column)) return false;
              }
              return true;
            });
        // The same name, its replacement confirmed: the file is still not written unasked.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.selectFile(path);
        AnswerNextMessageBox(QMessageBox::Cancel, protected_question);
        static_cast<QDialog&>(dialog).accept();  // public in QDialog
      },
      asked);
  ActionCalled(window_, QStringLiteral("&Save"))->trigger();
  EXPECT_TRUE(asked);
  EXPECT_EQ(title.toStdString(),
            "Save Unit As: unit1.pas is read-only: save it under another name");
  EXPECT_TRUE(columns_readable);
  EXPECT_EQ(protected_question, path + QStringLiteral(" is write-protected: no one may write it. "
                                                      "Save over it anyway?"));
  EXPECT_EQ(ReadUnit().toStdString(), "Unit A;\n");

  // Saved under another name, the window shows a file it may write.
  ASSERT_TRUE(window_.SaveFile(FilePathOf("unit2.pas"), error)) << error.toStdString();
  EXPECT_EQ(window_.windowTitle().toStdString(), "unit2.pas[*] - Quorvel Host");
}

// Ctrl+Shift+S, pressed as a user does, and a unit's name without an extension gets ".pas".
TEST_F(EditorWindow, SaveAsAddsTheUnitsExtension) {
  window_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  QTest::keyClicks(window_.Editor(), QStringLiteral("Unit A;"));
  bool asked = false;
  const QString name = FilePathOf("my unit");
  AnswerNextDialog<QFileDialog>(
      [&name](QFileDialog& dialog) {
        dialog.selectFile(name);
        static_cast<QDialog&>(dialog).accept();  // public in QDialog
      },
      asked);
  QTest::keyClick(window_.Editor(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(asked);
  EXPECT_FALSE(QFile::exists(name));
  EXPECT_EQ(window_.FilePath(), FilePathOf("my unit.pas"));
  EXPECT_TRUE(QFile::exists(FilePathOf("my unit.pas")));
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

// Kept in the user's settings, newest first, ten at most; one gone from disk leaves the list
// when picked, with a message.
TEST_F(EditorWindow, RecentFilesAreKeptNewestFirst) {
  QStringList errors;
  QStringList paths;
  for (int i = 1; i <= 12; ++i) {
    paths << FilePathOf(QStringLiteral("u%1.pas").arg(i).toUtf8().constData());
    QFile(paths.last()).open(QIODevice::WriteOnly);
  }
  const QList<TEditWindow*> windows = OpenEditWindows(&addin_, paths, errors);
  std::vector<std::unique_ptr<TEditWindow>> owned(windows.begin(), windows.end());
  EXPECT_EQ(RecentFiles().join(QLatin1Char(' ')).toStdString(),
            QStringList({paths[11], paths[10], paths[9], paths[8], paths[7], paths[6], paths[5],
                         paths[4], paths[3], paths[2]})
                .join(QLatin1Char(' '))
                .toStdString());
  EXPECT_TRUE(QFile::exists(folder_.filePath("config/quorvel/quorvel-host.conf")));

  QMenu* recent = nullptr;
  for (QMenu* menu : window_.findChildren<QMenu*>()) {
    if (menu->title() == QStringLiteral("Open &Recent")) recent = menu;
  }
  ASSERT_NE(recent, nullptr);
  emit recent->aboutToShow();
  ASSERT_EQ(recent->actions().size(), 10);
  EXPECT_EQ(recent->actions().at(0)->text(), QStringLiteral("&1 ") + paths[11]);
  EXPECT_EQ(recent->actions().at(9)->text(), QStringLiteral("&0 ") + paths[2]);

  // A file open in another window is shown there, not opened a second time.
  recent->actions().at(1)->trigger();
  EXPECT_EQ(window_.FilePath(), QString());
  EXPECT_EQ(windows[10]->statusBar()->currentMessage().toStdString(),
            "u11.pas is open in this window.");
  // Open nowhere, it opens here.
  owned[10].reset();
  recent->actions().at(1)->trigger();
  EXPECT_EQ(window_.FilePath(), paths[10]);
  EXPECT_EQ(RecentFiles().first(), paths[10]);

  QFile::remove(paths[9]);
  emit recent->aboutToShow();
  QString message;
  AnswerNextMessageBox(QMessageBox::Ok, message);
  recent->actions().at(2)->trigger();  // paths[9]
  EXPECT_EQ(message,
            paths[9] + QStringLiteral(" is no longer there; it is taken off the recent files."));
  EXPECT_FALSE(RecentFiles().contains(paths[9]));
  EXPECT_EQ(window_.FilePath(), paths[10]);
}

// Files dropped on the text open, the first in this untouched window and the next in a new one;
// text dropped there is still text.
TEST_F(EditorWindow, DroppedFilesOpenAndDroppedTextIsText) {
  const QString first = WriteUnit("Unit A;\n");
  const QString second = FilePathOf("unit2.pas");
  QFile(first).copy(second);
  QWidget* target = window_.Editor()->viewport();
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
  const QList<QWidget*> before = QApplication::topLevelWidgets();
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
  EXPECT_TRUE(drop(files));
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
  EXPECT_TRUE(drop(text));
  EXPECT_EQ(window_.FilePath(), first);
  EXPECT_TRUE(window_.Editor()->Text().contains(QStringLiteral("Uses Graphics;")));
}

}  // namespace
}  // namespace quorvel
