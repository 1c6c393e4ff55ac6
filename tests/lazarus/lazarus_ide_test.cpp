// SPDX-License-Identifier: MIT
// The add-in in the real Lazarus IDE (GTK 2), rebuilt with the package once per test run (the
// CTest fixture lazarus_ide_rebuild), started under Xvfb and openbox and driven by real keys. The
// unit it saves must be byte for byte what the batch host writes for the same request.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "tests/desktop/example_request.h"
#include "tests/desktop/x_desktop.h"
#include "tests/desktop_session.h"

namespace quorvel {
namespace {

const QString kIdeFolder = QStringLiteral(QUORVEL_LAZARUS_IDE_DIR);

// The README's example request (TGauge, Color, TColor, Write Method checked), then the demo
// script's places and verbs.
constexpr char kRequest[] =
    "set ClassName \"TGauge\"\nset PropertyName \"Color\"\nset DataType \"TColor\"\n"
    "check WriteMethod\nverb 0\n";
struct PlacedVerb {
  int verb;
  const char* after;  // the caret goes after this text, as the demo script's "caret after"
};
constexpr PlacedVerb kPlacedVerbs[] = {
    {2, "Private\r\n"},
    {3, "Protected\r\n"},
    {1, "Published\r\n"},
    {4, "Inherited Create(AOwner);\r\nEnd;\r\n"},
};

// What the batch host prints after the request and the first `verbs` placed verbs.
QByteArray BatchHostUnit(const QString& folder, int verbs) {
  QByteArray script = kRequest;
  for (int at = 0; at < verbs; ++at) {
    QByteArray after = kPlacedVerbs[at].after;
    script += "caret after \"" + after.replace("\r\n", "\\n") + "\"\nverb " +
              QByteArray::number(kPlacedVerbs[at].verb) + "\n";
  }
  script += "print editor\n";
  const QString script_path = QDir(folder).filePath(QStringLiteral("request.script"));
  QFile file(script_path);
  if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size()) return {};
  file.close();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
  const FinishedCommand batch =
      RunCommand(QStringLiteral(QUORVEL_HOST_PATH),
                 {QStringLiteral("--batch"), script_path, QString::fromLatin1(kExampleUnitPath)},
                 environment, folder, 60'000);
  return batch.Succeeded() ? QByteArray::fromStdString(batch.out) : QByteArray();
}

// The line (from 1) that starts right after the text, in the unit.
int LineAfter(const QByteArray& unit, const char* text) {
  const qsizetype at = unit.indexOf(text);
  if (at < 0) return 0;
  return static_cast<int>(unit.left(at + qstrlen(text)).count('\n')) + 1;
}

QByteArray FileContents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool CopyFolder(const QString& from, const QString& to) {
  if (!QDir().mkpath(to)) return false;
  for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
    const QString target = QDir(to).filePath(entry.fileName());
    if (entry.isDir() ? !CopyFolder(entry.filePath(), target)
                      : !QFile::copy(entry.filePath(), target)) {
      return false;
    }
  }
  return true;
}

class LazarusIde : public XDesktop {
 protected:
  void SetUp() override {
    if (!QFileInfo(Ide()).isExecutable()) {
      GTEST_SKIP() << "no rebuilt IDE in " << kIdeFolder.toStdString()
                   << " (needs Debian lazarus-ide-gtk2, lcl-gtk2, lcl-units, lazarus-src, "
                      "lcl-utils; scripts/install-deps.sh)";
    }
    XDesktop::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Each case starts from the configuration the rebuild wrote: the IDE writes into it.
    ASSERT_TRUE(CopyFolder(kIdeFolder + QStringLiteral("/config"), Path("config")));
    unit_ = Path("gauges.pas");
    ASSERT_TRUE(QFile::copy(QString::fromLatin1(kExampleUnitPath), unit_));
    QFile::setPermissions(unit_, QFile::ReadOwner | QFile::WriteOwner);

    environment_.insert(QStringLiteral("HOME"), folder_.path());
    ASSERT_TRUE(StartOpenbox());

    ide_ = std::make_unique<BackgroundProcess>(
        Ide(), QStringList{QStringLiteral("--pcp=") + Path("config"), unit_}, environment_);
    main_window_ = WaitForWindow(QStringLiteral("^Lazarus IDE v"), 120'000);
    ASSERT_FALSE(main_window_.isEmpty()) << "the IDE's main window did not appear: "
                                         << ide_->Process().readAllStandardError().toStdString();
    editor_window_ = WaitForWindow(QStringLiteral("^Source Editor$"), 60'000);
    ASSERT_FALSE(editor_window_.isEmpty()) << "the source editor did not appear";
    ASSERT_EQ(XDoTool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), editor_window_})
                  .status,
              0);
    ASSERT_TRUE(EditorTakesKeys()) << "the source editor does not take keys";
  }

  // Whether keys pressed in the source editor reach the unit's text. The IDE maps its source
  // editor before the unit is in it and has the keyboard, and drops keys meanwhile (more so on a
  // loaded machine).
  // A mark typed at the end and saved shows on disk once they arrive; Undo and a save then give
  // the unit back as it was.
  bool EditorTakesKeys() const {
    const QByteArray original = FileContents(unit_);
    const auto pressed_until = [&](const QStringList& keys, const auto& done) {
      for (int press = 0; press < 20; ++press) {
        // The IDE may hand the keyboard to another of its windows as it finishes starting.
        if (XDoTool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), editor_window_})
                    .status != 0 ||
            !Keys(keys)) {
          return false;
        }
        if (WaitFor(done, 3'000)) return true;
      }
      return false;
    };
    return pressed_until(
               {QStringLiteral("ctrl+End"), QStringLiteral("x"), QStringLiteral("ctrl+s")},
               [&] { return FileContents(unit_) != original; }) &&
           pressed_until({QStringLiteral("ctrl+z"), QStringLiteral("ctrl+s")},
                         [&] { return FileContents(unit_) == original; });
  }

  static QString Ide() { return kIdeFolder + QStringLiteral("/lazarus/lazarus"); }
  bool Type(const char* text) const {
    return XDoTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                    QString::fromLatin1(text)})
               .status == 0;
  }

  // Ctrl+Alt+1: the property dialog, once it has the keyboard; empty when it did not come. The
  // IDE shows its windows before it takes keys, so the key is pressed again while no dialog
  // came: a second press while the dialog is up does nothing.
  QString OpenPropertyDialog() const {
    QString dialog;
    for (int press = 0; press < 3 && dialog.isEmpty(); ++press) {
      if (!Keys({QStringLiteral("ctrl+alt+1")})) return {};
      dialog = WaitForWindow(QStringLiteral("^Quorvel$"), 10'000);
    }
    return !dialog.isEmpty() && WaitForActive(dialog) ? dialog : QString();
  }

  // The README's request, typed into the open dialog and confirmed with Enter.
  testing::AssertionResult TypeRequest() const {
    // The focus starts on Read Method: Tab to Write Method, check it, Tab on to the edits.
    if (!Keys({QStringLiteral("Tab"), QStringLiteral("space"), QStringLiteral("Tab")})) {
      return testing::AssertionFailure() << "xdotool failed";
    }
    for (const char* text : {"TGauge", "Color", "TColor"}) {
      if (!Type(text) || !Keys({QStringLiteral("Tab")})) {
        return testing::AssertionFailure() << "xdotool failed";
      }
    }
    if (!Keys({QStringLiteral("shift+Tab"), QStringLiteral("Return")})) {
      return testing::AssertionFailure() << "xdotool failed";
    }
    if (!WaitFor([&] { return SearchVisible(QStringLiteral("^Quorvel$")).status != 0; })) {
      return testing::AssertionFailure() << "Enter did not close the property dialog";
    }
    return testing::AssertionSuccess();
  }

  // Ctrl+Home, then Down to the line: the caret at its start.
  bool CaretToLine(int line) const {
    QStringList keys = {QStringLiteral("ctrl+Home")};
    for (int at = 1; at < line; ++at) keys << QStringLiteral("Down");
    return Keys(keys);
  }

  // Saves with Ctrl+S until the file holds the expected unit, or the wait ends; what it holds.
  QByteArray SaveUntil(const QByteArray& expected) const {
    QByteArray saved;
    if (!Keys({QStringLiteral("ctrl+s")})) return saved;
    WaitFor([&] {
      saved = FileContents(unit_);
      return saved == expected;
    });
    return saved;
  }

  // Closes the IDE from its main window; its exit status, or -1 when it did not end.
  int CloseIde() {
    XDoTool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), main_window_});
    Keys({QStringLiteral("alt+F4")});
    QProcess& ide = ide_->Process();
    if (!ide.waitForFinished(60'000)) return -1;
    errors_ = ide.readAllStandardError();
    return ide.exitStatus() == QProcess::NormalExit ? ide.exitCode() : -1;
  }

  QString unit_;
  std::unique_ptr<BackgroundProcess> ide_;
  QString main_window_;
  QString editor_window_;
  QByteArray errors_;
};

// The whole request by keys: the dialog by its key, the README's request typed, the four Paste
// verbs at the demo script's places, each saved. After every verb the unit on disk is what the
// batch host writes at that point, and the keyboard is back in the source editor. A verb pressed
// in the IDE while the dialog is up does nothing.
TEST_F(LazarusIde, TheExampleRequestTypedByKeysGivesWhatTheBatchHostWrites) {
  std::vector<QByteArray> expected;
  for (int verbs = 0; verbs <= static_cast<int>(std::size(kPlacedVerbs)); ++verbs) {
    expected.push_back(BatchHostUnit(folder_.path(), verbs));
    ASSERT_FALSE(expected.back().isEmpty()) << "the batch host failed";
  }
  ASSERT_EQ(expected[0], FileContents(unit_));

  const QString dialog = OpenPropertyDialog();
  ASSERT_FALSE(dialog.isEmpty()) << "Ctrl+Alt+1 did not open the property dialog";
  // The dialog belongs to the IDE's main window: kept above it, neither resizable nor
  // maximisable.
  EXPECT_EQ(WindowProperty(dialog, "WM_TRANSIENT_FOR", "32x").value(0).toULongLong(nullptr, 16),
            main_window_.toULongLong());
  EXPECT_EQ(WindowProperty(dialog, "_NET_WM_WINDOW_TYPE", "32a").value(0).toStdString(),
            "_NET_WM_WINDOW_TYPE_DIALOG");
  QStringList actions;
  ASSERT_TRUE(WaitFor([&] {
    actions = WindowProperty(dialog, "_NET_WM_ALLOWED_ACTIONS", "32a");
    return !actions.isEmpty();
  }));
  for (const char* refused :
       {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"}) {
    EXPECT_FALSE(actions.contains(QString::fromLatin1(refused))) << refused;
  }

  // The IDE's own window takes keys while the dialog is up: Paste Private there does nothing.
  ASSERT_EQ(
      XDoTool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), editor_window_}).status,
      0);
  ASSERT_TRUE(Keys({QStringLiteral("ctrl+alt+3")}));
  ASSERT_EQ(XDoTool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog}).status,
            0);
  ASSERT_TRUE(WaitForActive(dialog));
  ASSERT_TRUE(TypeRequest());
  ASSERT_TRUE(WaitForActive(editor_window_)) << "the source editor did not get the keyboard back";

  for (std::size_t at = 0; at < std::size(kPlacedVerbs); ++at) {
    const PlacedVerb& placed = kPlacedVerbs[at];
    SCOPED_TRACE(testing::Message() << "verb " << placed.verb << " after " << placed.after);
    ASSERT_TRUE(CaretToLine(LineAfter(expected[at], placed.after)));
    ASSERT_TRUE(Keys({QStringLiteral("ctrl+alt+%1").arg(placed.verb + 1)}));
    ASSERT_TRUE(WaitForActive(editor_window_)) << "the source editor lost the keyboard";
    EXPECT_EQ(SaveUntil(expected[at + 1]).toStdString(), expected[at + 1].toStdString());
  }
  // The last verb's text stays on the clipboard for other programs.
  const FinishedCommand clipboard =
      RunTool(QStringLiteral("xclip"),
              {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")},
              environment_);
  EXPECT_NE(clipboard.out.find("Procedure TGauge.SetColor(AColor : TColor);"), std::string::npos)
      << clipboard.out;

  EXPECT_EQ(CloseIde(), 0) << errors_.toStdString();
  EXPECT_FALSE(errors_.contains("nothing was pasted")) << errors_.toStdString();
}

// Under another program that takes the clipboard back the moment the add-in claims it, Paste
// Private pastes nothing of anyone's and says so: on standard error as the add-in says it, the
// unit untouched. The other program may lose a race now and then, so the verb is pressed until
// it has said so once; every press that did paste pasted exactly the verb's text.
TEST_F(LazarusIde, AVerbUnderAForeignClipboardOwnerPastesNothingAndSaysSo) {
  BackgroundProcess rival(QStringLiteral(QUORVEL_CLIPBOARD_RIVAL), {}, environment_);
  ASSERT_EQ(ReadLine(rival.Process()), "claimed");
  ASSERT_TRUE(CaretToLine(kLineAfterPrivate));
  const QByteArray kRefused =
      "quorvel: Paste Private: nothing was pasted: another program kept the clipboard.\n";
  QByteArray errors;
  int pasted = 0;
  for (int press = 0; press < 50 && !errors.contains(kRefused); ++press) {
    ASSERT_TRUE(Keys({QStringLiteral("ctrl+alt+3")}));
    ASSERT_TRUE(Keys({QStringLiteral("ctrl+s")}));
    // Either the verb said so, or the saved unit grew by its text.
    const bool settled = WaitFor([&] {
      errors += ide_->Process().readAllStandardError();
      return errors.contains(kRefused) || FileContents(unit_).count("   F : ;\r\n") == pasted + 1;
    });
    ASSERT_TRUE(settled) << "the verb neither pasted nor said why: " << errors.toStdString();
    if (!errors.contains(kRefused)) ++pasted;
  }
  EXPECT_TRUE(errors.contains(kRefused)) << errors.toStdString();
  const QByteArray unit = FileContents(unit_);
  EXPECT_FALSE(unit.contains("FOREIGN"));
  QByteArray expected = FileContents(QString::fromLatin1(kExampleUnitPath));
  QByteArray fields;
  for (int at = 0; at < pasted; ++at) fields += "   F : ;\r\n";
  expected.replace("Private\r\nProtected\r\n", "Private\r\n" + fields + "Protected\r\n");
  EXPECT_EQ(unit.toStdString(), expected.toStdString());
  RecordProperty("presses_pasted", pasted);

  EXPECT_EQ(CloseIde(), 0) << errors_.toStdString();
}

}  // namespace
}  // namespace quorvel
