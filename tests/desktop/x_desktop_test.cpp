// The host on an X server, as a user meets it: another program fighting over the clipboard,
// and a whole request typed with real key events under a real window manager.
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

class XDesktop : public testing::Test {
 protected:
  void SetUp() override {
    const QString missing = MissingProgram({QStringLiteral("Xvfb"), QStringLiteral("xclip"),
                                            QStringLiteral("xdotool"), QStringLiteral("openbox")});
    if (!missing.isEmpty()) {
      GTEST_SKIP() << "needs " << missing.toStdString()
                   << " (Debian xvfb, xclip, xdotool, openbox; scripts/install-deps.sh)";
    }
    ASSERT_TRUE(folder_.isValid());
    server_ = std::make_unique<XServer>(QStringLiteral("Xvfb"));
    ASSERT_FALSE(server_->Display().isEmpty()) << "Xvfb did not start";
    environment_ = server_->Environment(folder_.path());
    ASSERT_TRUE(WaitFor([&] {
      return Run(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")}).status == 0;
    })) << "Xvfb does not take connections on "
        << server_->Display().toStdString();
  }

  QString Path(const char* name) const { return folder_.filePath(QString::fromLatin1(name)); }

  FinishedCommand Run(const QString& program, const QStringList& arguments) const {
    return RunTool(program, arguments, environment_);
  }

  QString ClipboardAsAnotherProgramReadsIt() const {
    const FinishedCommand read =
        Run(QStringLiteral("xclip"),
            {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    return read.status == 0 ? QString::fromStdString(read.out) : QStringLiteral("(xclip failed)");
  }

  QTemporaryDir folder_;
  std::unique_ptr<XServer> server_;
  QProcessEnvironment environment_;
};

// Another program takes the clipboard every 10 ms during thousands of paste verbs in one
// batch run: not one character of its text reaches the unit, and every verb whose text is
// missing said so.
TEST_F(XDesktop, AnotherProgramTakingTheClipboardNeverGetsItsTextIntoTheUnit) {
  constexpr int kVerbs = 4'000;
  QByteArray script =
      "set ClassName \"TGauge\"\nset PropertyName \"Color\"\nset DataType \"TColor\"\n"
      "check WriteMethod\n";
  for (int verb = 0; verb < kVerbs; ++verb) script += verb % 2 == 0 ? "verb 1\n" : "verb 2\n";
  script += "print editor\n";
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
  ASSERT_EQ(host.status, 0) << host.err;

  const QString unit = QString::fromStdString(host.out);
  EXPECT_FALSE(unit.contains(QStringLiteral("FOREIGN")));
  const qsizetype published = unit.count(kPublishedPasted);
  const qsizetype storage = unit.count(kStoragePasted);
  // Nothing but whole generated lines: each is one verb's text.
  EXPECT_EQ(unit.size(), published * kPublishedPasted.size() + storage * kStoragePasted.size());

  qsizetype said_published = 0;
  qsizetype said_storage = 0;
  for (const QByteArray& line : QByteArray::fromStdString(host.err).split('\n')) {
    if (line ==
        "quorvel: Paste Published: nothing was pasted: another program kept the "
        "clipboard.") {
      ++said_published;
    } else if (line ==
               "quorvel: Paste Private: nothing was pasted: another program kept the "
               "clipboard.") {
      ++said_storage;
    }
  }
  EXPECT_EQ(said_published, kVerbs / 2 - published);
  EXPECT_EQ(said_storage, kVerbs / 2 - storage);
  RecordProperty("foreign_claims", claims);
  RecordProperty("verbs_not_pasted", static_cast<int>(said_published + said_storage));
  EXPECT_GE(claims, 5) << "the other program hardly ran";
}

// The whole request by keys, under openbox: open Set Properties from the Extensions menu, type
// the example description, Enter, caret into the private section, Paste Private from the menu,
// save. The unit on disk and the clipboard as another program reads it must both be right.
TEST_F(XDesktop, TheExampleRequestTypedByKeysIsPastedIntoTheUnit) {
  const QString unit_path = Path("gauges.pas");
  ASSERT_TRUE(QFile::copy(QString::fromLatin1(kExampleUnitPath), unit_path));
  QFile::setPermissions(unit_path, QFile::ReadOwner | QFile::WriteOwner);

  // The desktop number is the window manager's to give: once it answers, openbox runs. Under
  // load we saw openbox fail to open a display that took other clients at the same moment; it
  // then ends at once, and is started again.
  std::unique_ptr<BackgroundProcess> window_manager;
  QByteArray window_manager_said;
  bool managed = false;
  for (int start = 0; start < 3 && !managed; ++start) {
    window_manager = std::make_unique<BackgroundProcess>(
        QStringLiteral("openbox"), QStringList{QStringLiteral("--sm-disable")}, environment_);
    QProcess& openbox = window_manager->Process();
    WaitFor([&] {
      managed = Run(QStringLiteral("xdotool"), {QStringLiteral("get_desktop")}).status == 0;
      return managed || openbox.state() == QProcess::NotRunning;
    });
    window_manager_said += openbox.readAllStandardError();
  }
  ASSERT_TRUE(managed) << "openbox did not start: " << window_manager_said.toStdString();

  BackgroundProcess host(QStringLiteral(QUORVEL_HOST_PATH), {unit_path}, environment_);
  const auto xdotool = [&](const QStringList& arguments) {
    return Run(QStringLiteral("xdotool"), arguments);
  };
  const auto visible_window = [&](const QString& title) {
    return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--name"), title});
  };
  const auto keys = [&](const QStringList& names) {
    return xdotool(
               QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20")} +
               names)
               .status == 0;
  };

  FinishedCommand editor;
  ASSERT_TRUE(WaitFor([&] {
    editor = visible_window(QStringLiteral("^gauges\\.pas - Quorvel Host$"));
    return editor.status == 0;
  })) << "the editor window did not appear";
  const QString editor_window = QString::fromStdString(editor.out.substr(0, editor.out.find('\n')));
  ASSERT_EQ(
      xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), editor_window}).status,
      0);

  // Alt+X opens "E&xtensions" with its first item, Set Properties..., current.
  ASSERT_TRUE(keys({QStringLiteral("alt+x"), QStringLiteral("Return")}));
  ASSERT_TRUE(WaitFor([&] { return visible_window(QStringLiteral("^Quorvel$")).status == 0; }))
      << "the property dialog did not appear";
  // The focus starts on Read Method: Tab to Write Method, check it, Tab on to the edits.
  ASSERT_TRUE(keys({QStringLiteral("Tab"), QStringLiteral("space"), QStringLiteral("Tab")}));
  for (const char* text : {"TGauge", "Color", "TColor"}) {
    ASSERT_EQ(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                       QString::fromLatin1(text)})
                  .status,
              0);
    ASSERT_TRUE(keys({QStringLiteral("Tab")}));
  }
  ASSERT_TRUE(keys({QStringLiteral("shift+Tab"), QStringLiteral("Return")}));
  ASSERT_TRUE(WaitFor([&] { return visible_window(QStringLiteral("^Quorvel$")).status != 0; }))
      << "Enter did not close the property dialog";

  QStringList to_private = {QStringLiteral("ctrl+Home")};
  for (int line = 1; line < kLineAfterPrivate; ++line) to_private << QStringLiteral("Down");
  ASSERT_TRUE(keys(to_private));
  // Paste Private is the third item of the menu.
  ASSERT_TRUE(keys({QStringLiteral("alt+x"), QStringLiteral("Down"), QStringLiteral("Down"),
                    QStringLiteral("Return")}));
  ASSERT_TRUE(WaitFor([&] {
    return xdotool({QStringLiteral("getwindowname"), editor_window}).out.rfind("gauges.pas*", 0) ==
           0;
  })) << "nothing was pasted";
  ASSERT_TRUE(keys({QStringLiteral("ctrl+s")}));

  EXPECT_EQ(WaitForSavedUnit(unit_path).toStdString(), ExampleUnitWithStorageField().toStdString());
  EXPECT_EQ(ClipboardAsAnotherProgramReadsIt(), QString::fromLatin1(kStorageFieldPasted));

  ASSERT_TRUE(keys({QStringLiteral("ctrl+q")}));
  ASSERT_TRUE(host.Process().waitForFinished(30'000));
  const QByteArray errors = host.Process().readAllStandardError();
  EXPECT_EQ(host.Process().exitCode(), 0) << errors.toStdString();
  EXPECT_FALSE(errors.contains("nothing was pasted")) << errors.toStdString();
}

}  // namespace
}  // namespace quorvel
