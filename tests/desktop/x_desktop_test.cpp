// SPDX-License-Identifier: MIT
// The host on an X server, as a user meets it: another program fighting over the clipboard,
// and a whole request typed with real key events under a real window manager.
#include "tests/desktop/x_desktop.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <string>

#include "tests/desktop/example_request.h"
#include "tests/desktop_session.h"

namespace quorvel {
namespace {

const QString kPublishedPasted =
    QStringLiteral("   Property Color : TColor Read FColor Write SetColor;\r\n");
const QString kStoragePasted = QString::fromLatin1(kStorageFieldPasted);

// Another program takes the clipboard every 10 ms during thousands of paste verbs in one
// batch run: not one character of its text reaches the unit, and a verb whose text is missing
// says so and stops the script with status 2 before anything else is done with the unit.
TEST_F(XDesktop, AnotherProgramTakingTheClipboardNeverGetsItsTextIntoTheUnit) {
  constexpr int kVerbs = 4'000;
  constexpr int kVerbsPerPrint = 500;
  QByteArray script =
      "set ClassName \"TGauge\"\nset PropertyName \"Color\"\nset DataType \"TColor\"\n"
      "check WriteMethod\n";
  for (int verb = 1; verb <= kVerbs; ++verb) {
    script += verb % 2 == 0 ? "verb 1\n" : "verb 2\n";
    if (verb % kVerbsPerPrint == 0) script += "print editor\n";
  }
  QFile file(Path("script.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(script);
  file.close();

  // Each claim prints its number, so the test knows the fight went on during the whole run.
  BackgroundProcess rival(
      QStringLiteral("sh"),
      {QStringLiteral("-c"),
       QStringLiteral("i=0; while :; do printf 'FOREIGN%d' $i | xclip -quiet -i -selection "
                      "clipboard >/dev/null 2>&1 & echo $i; i=$((i+1)); sleep 0.01; done")},
      environment_);
  ASSERT_TRUE(WaitFor([&] { return ClipboardAsAnotherProgramReadsIt().startsWith("FOREIGN"); }));
  rival.Process().readAllStandardOutput();

  const FinishedCommand host =
      RunCommand(QStringLiteral(QUORVEL_HOST_PATH), {QStringLiteral("--batch"), file.fileName()},
                 environment_, QString(), 110'000);
  rival.Process().waitForReadyRead(10'000);
  const int claims = static_cast<int>(rival.Process().readAllStandardOutput().count('\n'));
  ASSERT_TRUE(host.status == 0 || host.status == 2) << host.status << host.err;

  // Every state of the unit printed: nothing but whole generated lines, each one verb's text.
  const QString printed = QString::fromStdString(host.out);
  EXPECT_FALSE(printed.contains(QStringLiteral("FOREIGN")));
  const qsizetype published = printed.count(kPublishedPasted);
  const qsizetype storage = printed.count(kStoragePasted);
  EXPECT_EQ(printed.size(), published * kPublishedPasted.size() + storage * kStoragePasted.size());

  const QStringList said = QString::fromStdString(host.err).split('\n', Qt::SkipEmptyParts);
  if (host.status == 2) {
    static const QRegularExpression kMissed(QStringLiteral(
        "^line [0-9]+: Paste (Published|Private): nothing was pasted: another program kept "
        "the clipboard$"));
    ASSERT_GE(said.size(), 2) << host.err;
    EXPECT_TRUE(kMissed.match(said.last()).hasMatch()) << said.last().toStdString();
    EXPECT_TRUE(said.at(said.size() - 2).startsWith(QStringLiteral("quorvel: Paste "))) << host.err;
  } else {
    EXPECT_EQ(host.err.find("nothing was pasted"), std::string::npos) << host.err;
  }
  RecordProperty("foreign_claims", claims);
  EXPECT_GE(claims, 5) << "the other program hardly ran";
}

// The whole request by keys, under openbox: open Set Properties from the Extensions menu, type
// the example description, Enter, caret into the private section, Paste Private from the menu,
// save. The unit on disk and the clipboard as another program reads it must both be right.
TEST_F(XDesktop, TheExampleRequestTypedByKeysIsPastedIntoTheUnit) {
  const QString unit_path = Path("gauges.pas");
  ASSERT_TRUE(QFile::copy(QString::fromLatin1(kExampleUnitPath), unit_path));
  QFile::setPermissions(unit_path, QFile::ReadOwner | QFile::WriteOwner);

  ASSERT_TRUE(StartOpenbox());
  BackgroundProcess host(QStringLiteral(QUORVEL_HOST_PATH), {unit_path}, environment_);
  const QString editor_window = ActiveEditorWindow();
  ASSERT_FALSE(editor_window.isEmpty()) << "the editor window did not appear";

  // Alt+X opens "E&xtensions" with its first item, Set Properties..., current.
  ASSERT_TRUE(Keys({QStringLiteral("alt+x"), QStringLiteral("Return")}));
  const QString dialog = WaitForWindow(QStringLiteral("^Quorvel$"));
  ASSERT_FALSE(dialog.isEmpty()) << "the property dialog did not appear";
  ASSERT_TRUE(WaitForActive(dialog)) << "the property dialog did not get the keyboard";
  // The focus starts on Read Method: Tab to Write Method, check it, Tab on to the edits.
  ASSERT_TRUE(Keys({QStringLiteral("Tab"), QStringLiteral("space"), QStringLiteral("Tab")}));
  for (const char* text : {"TGauge", "Color", "TColor"}) {
    ASSERT_EQ(XDoTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                       QString::fromLatin1(text)})
                  .status,
              0);
    ASSERT_TRUE(Keys({QStringLiteral("Tab")}));
  }
  ASSERT_TRUE(Keys({QStringLiteral("shift+Tab"), QStringLiteral("Return")}));
  ASSERT_TRUE(WaitFor([&] { return !Visible(QStringLiteral("^Quorvel$")); }))
      << "Enter did not close the property dialog";
  ASSERT_TRUE(WaitForActive(editor_window)) << "the editor did not get the keyboard back";

  QStringList to_private = {QStringLiteral("ctrl+Home")};
  for (int line = 1; line < kLineAfterPrivate; ++line) to_private << QStringLiteral("Down");
  ASSERT_TRUE(Keys(to_private));
  // Paste Private is the third item of the menu.
  ASSERT_TRUE(Keys({QStringLiteral("alt+x"), QStringLiteral("Down"), QStringLiteral("Down"),
                    QStringLiteral("Return")}));
  ASSERT_TRUE(WaitFor([&] {
    return XDoTool({QStringLiteral("getwindowname"), editor_window}).out.rfind("gauges.pas*", 0) ==
           0;
  })) << "nothing was pasted";
  ASSERT_TRUE(Keys({QStringLiteral("ctrl+s")}));

  EXPECT_EQ(WaitForSavedUnit(unit_path).toStdString(), ExampleUnitWithStorageField().toStdString());
  EXPECT_EQ(ClipboardAsAnotherProgramReadsIt(), QString::fromLatin1(kStorageFieldPasted));

  ASSERT_TRUE(Keys({QStringLiteral("ctrl+q")}));
  ASSERT_TRUE(host.Process().waitForFinished(30'000));
  const QByteArray errors = host.Process().readAllStandardError();
  EXPECT_EQ(host.Process().exitCode(), 0) << errors.toStdString();
  EXPECT_FALSE(errors.contains("nothing was pasted")) << errors.toStdString();
}

// Under openbox the property dialog is the dialog of the editor window whose menu opened it: of
// the dialog type, transient for that window, neither resizable nor maximisable, its frame where
// it was designed to stand. Minimising it takes the editor along, and restoring the editor
// brings the dialog back with the keyboard, so the editor never sits there looking frozen.
TEST_F(XDesktop, ThePropertyDialogIsTheDialogOfTheEditorThatOpenedIt) {
  ASSERT_TRUE(QFile::copy(QString::fromLatin1(kExampleUnitPath), Path("gauges.pas")));
  ASSERT_TRUE(StartOpenbox());
  BackgroundProcess host(QStringLiteral(QUORVEL_HOST_PATH), {Path("gauges.pas")}, environment_);
  const QString editor = ActiveEditorWindow();
  ASSERT_FALSE(editor.isEmpty()) << "the editor window did not appear";
  ASSERT_TRUE(Keys({QStringLiteral("alt+x"), QStringLiteral("Return")}));
  const QString dialog = WaitForWindow(QStringLiteral("^Quorvel$"));
  ASSERT_FALSE(dialog.isEmpty()) << "the property dialog did not appear";
  // openbox has framed the window once it says how wide the frame is.
  QStringList frame;  // left, right, top, bottom
  ASSERT_TRUE(WaitFor([&] {
    frame = WindowProperty(dialog, "_NET_FRAME_EXTENTS", "32c");
    return frame.size() == 4;
  }));

  const QStringList type = WindowProperty(dialog, "_NET_WM_WINDOW_TYPE", "32a");
  EXPECT_EQ(type.value(0).toStdString(), "_NET_WM_WINDOW_TYPE_DIALOG");
  const QStringList owner = WindowProperty(dialog, "WM_TRANSIENT_FOR", "32x");
  EXPECT_EQ(owner.value(0).toULongLong(nullptr, 16), editor.toULongLong())
      << "transient for " << owner.join(' ').toStdString() << ", not the editor";
  const QStringList actions = WindowProperty(dialog, "_NET_WM_ALLOWED_ACTIONS", "32a");
  EXPECT_TRUE(actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE")));
  EXPECT_TRUE(actions.contains(QStringLiteral("_NET_WM_ACTION_MOVE")));
  for (const char* refused :
       {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"}) {
    EXPECT_FALSE(actions.contains(QString::fromLatin1(refused))) << refused;
  }

  // Where the frame stands: the window's place on the screen less the frame's left and top.
  const FinishedCommand place = Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), dialog});
  const QRegularExpressionMatch corner =
      QRegularExpression(QStringLiteral("Absolute upper-left X: +(-?\\d+)\\s+"
                                        "Absolute upper-left Y: +(-?\\d+)"))
          .match(QString::fromStdString(place.out));
  ASSERT_TRUE(corner.hasMatch()) << place.out;
  EXPECT_EQ(corner.captured(1).toInt() - frame[0].toInt(), 12);
  EXPECT_EQ(corner.captured(2).toInt() - frame[2].toInt(), 174);

  // WM_STATE: 1 shown, 3 minimised.
  const auto state = [&](const QString& window) {
    return WindowProperty(window, "WM_STATE", "32c").value(0);
  };
  ASSERT_EQ(XDoTool({QStringLiteral("windowminimize"), dialog}).status, 0);
  ASSERT_TRUE(WaitFor([&] { return state(dialog) == "3" && state(editor) == "3"; }))
      << "dialog " << state(dialog).toStdString() << ", editor " << state(editor).toStdString();
  ASSERT_EQ(XDoTool({QStringLiteral("windowactivate"), editor}).status, 0);
  ASSERT_TRUE(WaitFor([&] {
    return state(dialog) == "1" && state(editor) == "1" &&
           QByteArray::fromStdString(XDoTool({QStringLiteral("getactivewindow")}).out).trimmed() ==
               dialog.toLatin1();
  })) << "restoring the editor did not bring the dialog back with the keyboard";

  ASSERT_TRUE(Keys({QStringLiteral("Return")}));
  ASSERT_TRUE(WaitFor([&] { return !Visible(QStringLiteral("^Quorvel$")); }))
      << "Enter did not close the property dialog";
  ASSERT_TRUE(WaitForActive(editor)) << "the editor did not get the keyboard back";
  ASSERT_TRUE(Keys({QStringLiteral("ctrl+q")}));
  ASSERT_TRUE(host.Process().waitForFinished(30'000));
  EXPECT_EQ(host.Process().exitCode(), 0) << host.Process().readAllStandardError().toStdString();
}

// The editor's own keys under openbox, pressed as a user presses them: the add-in's items by
// Ctrl+Alt+digit (the window manager takes none of them), Ctrl+G to a line, Ctrl+R with the
// replace row's mnemonics for Replace All, Ctrl+S. And the keys that must do nothing: a verb's
// key while the dialog is up types nothing into its edit, Alt with a letter that is no mnemonic
// types nothing into the unit.
TEST_F(XDesktop, TheEditorsKeysReachTheAddinGoToALineAndReplace) {
  const QString unit_path = Path("gauges.pas");
  ASSERT_TRUE(QFile::copy(QString::fromLatin1(kExampleUnitPath), unit_path));
  QFile::setPermissions(unit_path, QFile::ReadOwner | QFile::WriteOwner);
  ASSERT_TRUE(StartOpenbox());
  BackgroundProcess host(QStringLiteral(QUORVEL_HOST_PATH), {unit_path}, environment_);
  ASSERT_FALSE(ActiveEditorWindow().isEmpty()) << "the editor window did not appear";

  ASSERT_TRUE(Keys({QStringLiteral("ctrl+alt+1")}));
  const QString dialog = WaitForWindow(QStringLiteral("^Quorvel$"));
  ASSERT_FALSE(dialog.isEmpty()) << "Ctrl+Alt+1 did not open the property dialog";
  ASSERT_TRUE(WaitForActive(dialog)) << "the property dialog did not get the keyboard";
  // Read Method, Write Method, Class Name, then Property Name: the paste below shows its text.
  ASSERT_TRUE(Keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                    QStringLiteral("ctrl+alt+1"), QStringLiteral("ctrl+alt+3")}));
  ASSERT_TRUE(Keys({QStringLiteral("Return")}));
  ASSERT_TRUE(WaitFor([&] { return !Visible(QStringLiteral("^Quorvel$")); }));

  ASSERT_TRUE(Keys({QStringLiteral("ctrl+g")}));
  ASSERT_FALSE(WaitForWindow(QStringLiteral("^Go to Line$")).isEmpty())
      << "Ctrl+G did not ask for a line";
  ASSERT_TRUE(Keys({QStringLiteral("ctrl+a")}));
  ASSERT_EQ(XDoTool({QStringLiteral("type"), QString::number(kLineAfterPrivate)}).status, 0);
  ASSERT_TRUE(Keys({QStringLiteral("Return")}));
  ASSERT_TRUE(WaitFor([&] { return !Visible(QStringLiteral("^Go to Line$")); }));
  ASSERT_TRUE(Keys({QStringLiteral("alt+q"), QStringLiteral("alt+j")}));  // no menu has them
  ASSERT_TRUE(Keys({QStringLiteral("ctrl+alt+3")}));  // Paste Private, of an empty description
  ASSERT_TRUE(WaitFor([&] { return Visible(QStringLiteral("^gauges\\.pas\\* - Quorvel Host$")); }))
      << "Ctrl+Alt+3 pasted nothing";

  ASSERT_TRUE(Keys({QStringLiteral("ctrl+r")}));
  ASSERT_EQ(XDoTool({QStringLiteral("type"), QStringLiteral("TGauge")}).status, 0);
  ASSERT_TRUE(Keys({QStringLiteral("alt+t")}));
  ASSERT_EQ(XDoTool({QStringLiteral("type"), QStringLiteral("TMeter")}).status, 0);
  ASSERT_TRUE(Keys({QStringLiteral("alt+a")}));

  QFile example(QString::fromLatin1(kExampleUnitPath));
  ASSERT_TRUE(example.open(QIODevice::ReadOnly));
  const QByteArray expected =
      example.readAll()
          .replace("Private\r\nProtected\r\n", "Private\r\n   F : ;\r\nProtected\r\n")
          .replace("TGauge", "TMeter");
  QByteArray saved;
  // A button's mnemonic clicks it a moment later, as a click is drawn: save until that is done.
  WaitFor([&] {
    if (!Keys({QStringLiteral("ctrl+s")})) return false;
    QFile file(unit_path);
    saved = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    return saved == expected;
  });
  EXPECT_EQ(saved.toStdString(), expected.toStdString());

  // Ctrl+Z, the focus still in the replace field, takes the whole Replace All back.
  ASSERT_TRUE(Keys({QStringLiteral("ctrl+z"), QStringLiteral("ctrl+s")}));
  QByteArray undone = QByteArray(expected).replace("TMeter", "TGauge");
  WaitFor([&] {
    QFile file(unit_path);
    saved = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    return saved == undone;
  });
  EXPECT_EQ(saved.toStdString(), undone.toStdString());

  // Shift+Enter in the find field finds backward: from the end, the last TGauge, where Enter
  // would go round to the first. Typing then replaces what was found.
  ASSERT_TRUE(Keys({QStringLiteral("Escape"), QStringLiteral("ctrl+End"), QStringLiteral("ctrl+f"),
                    QStringLiteral("shift+Return"), QStringLiteral("Escape")}));
  ASSERT_EQ(XDoTool({QStringLiteral("type"), QStringLiteral("X")}).status, 0);
  ASSERT_TRUE(Keys({QStringLiteral("ctrl+s")}));
  QByteArray found_backward = undone;
  found_backward.replace(found_backward.lastIndexOf("TGauge"), 6, "X");
  WaitFor([&] {
    QFile file(unit_path);
    saved = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    return saved == found_backward;
  });
  EXPECT_EQ(saved.toStdString(), found_backward.toStdString());

  ASSERT_TRUE(Keys({QStringLiteral("ctrl+q")}));
  ASSERT_TRUE(host.Process().waitForFinished(30'000));
  EXPECT_EQ(host.Process().exitCode(), 0) << host.Process().readAllStandardError().toStdString();
}

}  // namespace
}  // namespace quorvel
