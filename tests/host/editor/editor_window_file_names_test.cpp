// SPDX-License-Identifier: MIT
// Files by name in the editor window: names that are not UTF-8, recent files, read-only files and
// Save As.
#include <dirent.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QMenuBar>
#include <QProcess>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <memory>
#include <vector>

#include "host/editor/recent_files.h"
#include "tests/host/editor/editor_window_fixture.h"

namespace quorvel {
namespace {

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

}  // namespace
}  // namespace quorvel
