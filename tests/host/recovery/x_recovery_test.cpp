// SPDX-License-Identifier: MIT
// Unsaved edits against real faults, on an X server under a window manager: text typed with real
// key events survives a kill -9 at a random moment and a fault in an add-in; Restore brings it
// back, and only a save writes it to the file.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <csignal>

#include "tests/desktop/x_desktop.h"

namespace quorvel {
namespace {

const QByteArray kUnit = "unit Gauges;\ninterface\nend.\n";

class XRecovery : public XDesktop {
 protected:
  void SetUp() override {
    XDesktop::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(StartOpenbox());
    Put(kUnit);
  }

  QString Unit() const { return folder_.filePath(QStringLiteral("unit.pas")); }
  QString RecoveryFolder() const {
    return folder_.filePath(QStringLiteral("state/quorvel/recovery"));
  }

  void Put(const QByteArray& bytes) const {
    QFile file(Unit());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }
  QByteArray Held() const {
    QFile file(Unit());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
  }

  // The first visible window whose title matches, once there is one, active; empty if none came.
  QString ActiveWindow(const QString& title) const {
    const QString window = WaitForWindow(title);
    if (window.isEmpty()) return {};
    XDoTool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    return WaitForActive(window) ? window : QString();
  }

  bool Keys(const QStringList& names) const {
    return XDoTool(QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                               QStringLiteral("--delay"), QStringLiteral("20")} +
                   names)
               .status == 0;
  }
  // Characters without line breaks: xdotool types "\n" as a key the editor does not take.
  bool Type(const QString& text) const {
    return XDoTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text})
               .status == 0;
  }

  void Start(QProcess& host, const QStringList& arguments) const {
    host.setProcessEnvironment(environment_);
    host.setWorkingDirectory(folder_.path());
    host.start(QStringLiteral(QUORVEL_HOST_PATH), arguments);
  }

  // Starts the editor on the unit, answers its offer with Return (Restore, the default), saves
  // what it restored and ends it; the file's bytes are returned.
  QByteArray RestoreAndSave(const QStringList& arguments) {
    QProcess host;
    Start(host, arguments + QStringList{Unit()});
    const QString offer = ActiveWindow(QStringLiteral("^Quorvel Host$"));
    EXPECT_FALSE(offer.isEmpty()) << "no offer came: " << host.readAllStandardError().toStdString();
    if (offer.isEmpty()) return {};
    EXPECT_TRUE(Keys({QStringLiteral("Return")}));
    // Restored and unsaved: the title marks it, and the file is still the one the kill left.
    const QString editor = ActiveWindow(QStringLiteral("^unit\\.pas\\* - Quorvel Host$"));
    EXPECT_FALSE(editor.isEmpty()) << "no modified editor window after Restore";
    before_save_ = Held();
    EXPECT_TRUE(Keys({QStringLiteral("ctrl+s")}));
    const QByteArray saved_before = before_save_;
    EXPECT_TRUE(WaitFor([&] { return Held() != saved_before; })) << "the save did not come";
    host.terminate();
    const FinishedCommand ended = FinishCommand(host, 30'000);
    EXPECT_TRUE(ended.finished);
    return Held();
  }

  QByteArray before_save_;
};

// Each round types words with real keys at the start of the unit and kills the editor with
// SIGKILL at a random moment while typing; after a restart, Restore brings back at least all
// that was typed a second before the kill, and nothing that was not typed.
TEST_F(XRecovery, KillNineLosesAtMostTheLastSecond) {
  QRandomGenerator random(QRandomGenerator::global()->generate());
  QByteArray unit = kUnit;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    QProcess host;
    Start(host, {Unit()});
    ASSERT_FALSE(ActiveWindow(QStringLiteral("^unit\\.pas - Quorvel Host$")).isEmpty());
    // Words typed one at a time, each with the moment its keys were all sent.
    QString typed;
    QList<std::pair<qint64, qsizetype>> sent;  // time, characters typed by then
    QElapsedTimer clock;
    clock.start();
    const qint64 kill_at = 1'500 + random.bounded(2'500);
    for (int word = 0; clock.elapsed() < kill_at; ++word) {
      const QString text = QStringLiteral("w%1r%2 ").arg(word).arg(round);
      ASSERT_TRUE(Type(text));
      typed += text;
      if (word % 5 == 4) {
        ASSERT_TRUE(Keys({QStringLiteral("Return")}));
        typed += QLatin1Char('\n');
      }
      sent.append({clock.elapsed(), typed.size()});
    }
    const qint64 killed = clock.elapsed();
    host.kill();
    ASSERT_TRUE(host.waitForFinished(30'000));
    qsizetype safe = 0;
    for (const auto& [when, count] : sent) {
      if (when <= killed - 1'000) safe = count;
    }
    ASSERT_EQ(Held(), unit) << "the kill changed the file";

    const QByteArray restored = RestoreAndSave({});
    EXPECT_EQ(before_save_, unit) << "the file changed before the save";
    ASSERT_TRUE(restored.endsWith(unit)) << restored.toStdString();
    const QString came_back = QString::fromUtf8(restored.left(restored.size() - unit.size()));
    EXPECT_TRUE(typed.startsWith(came_back))
        << "came back: " << came_back.toStdString() << "\ntyped: " << typed.toStdString();
    EXPECT_GE(came_back.size(), safe)
        << "typed a second before the kill: " << typed.left(safe).toStdString()
        << "\ncame back: " << came_back.toStdString();
    unit = restored;
    // Saved: nothing is left to offer.
    EXPECT_TRUE(
        QDir(RecoveryFolder()).entryList({QStringLiteral("*.recovery")}, QDir::Files).isEmpty());
  }
}

// A fault in an add-in's verb ends the editor's process with the add-in in it: the edits made
// before it come back.
TEST_F(XRecovery, EditsComeBackAfterAnAddinCrashes) {
  QProcess host;
  const QStringList addin = {QStringLiteral("--addin"), QStringLiteral(QUORVEL_CRASHING_ADDIN)};
  Start(host, addin + QStringList{Unit()});
  ASSERT_FALSE(ActiveWindow(QStringLiteral("^unit\\.pas - Quorvel Host$")).isEmpty());
  ASSERT_TRUE(Type(QStringLiteral("// edited before the crash")));
  ASSERT_TRUE(Keys({QStringLiteral("Return")}));
  QElapsedTimer clock;
  clock.start();
  // The promise: what was typed a second ago is kept.
  WaitFor([&] { return clock.elapsed() >= 1'000; });
  ASSERT_TRUE(Keys({QStringLiteral("ctrl+alt+1")}));
  const FinishedCommand crashed = FinishCommand(host, 30'000);
  ASSERT_TRUE(crashed.finished);
  ASSERT_NE(crashed.status, 0) << "the verb did not end the process";
  ASSERT_EQ(Held(), kUnit);
  EXPECT_EQ(RestoreAndSave(addin), "// edited before the crash\n" + kUnit);
}

// The end of a desktop session: SIGTERM writes the recovery files before the program ends, even
// for edits made just before it.
TEST_F(XRecovery, TerminationKeepsTheLatestEdits) {
  QProcess host;
  Start(host, {Unit()});
  ASSERT_FALSE(ActiveWindow(QStringLiteral("^unit\\.pas - Quorvel Host$")).isEmpty());
  ASSERT_TRUE(Type(QStringLiteral("uses Classes;")));
  ASSERT_TRUE(Keys({QStringLiteral("Return")}));
  ASSERT_TRUE(WaitFor([&] {
    return !XDoTool({QStringLiteral("search"), QStringLiteral("--name"),
                     QStringLiteral("^unit\\.pas\\* - Quorvel Host$")})
                .out.empty();
  }));
  host.terminate();
  const FinishedCommand ended = FinishCommand(host, 30'000);
  ASSERT_TRUE(ended.finished);
  EXPECT_FALSE(ended.crashed) << "the editor crashed on its way out";
  EXPECT_EQ(ended.status, 128 + SIGTERM);
  EXPECT_EQ(Held(), kUnit);
  EXPECT_EQ(RestoreAndSave({}), "uses Classes;\n" + kUnit);
}

// A save cut off by a kill leaves a copy of the file as it was; the next start asks about it once,
// in the recovery offer, and says it on standard error, with no warning box beside the offer.
TEST_F(XRecovery, ACutOffSaveIsOfferedOnce) {
  ASSERT_TRUE(QDir().mkpath(RecoveryFolder()));
  const QString copy = QDir(RecoveryFolder()).filePath(QStringLiteral("in-place-Ab12Cd"));
  for (const auto& [name, bytes] :
       {std::pair{copy, kUnit},
        std::pair{copy + QStringLiteral(".path"), QFile::encodeName(Unit())}}) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }
  Put("unit Gau");  // what the cut-off save left
  QProcess host;
  Start(host, {Unit()});
  ASSERT_FALSE(ActiveWindow(QStringLiteral("^Quorvel Host$")).isEmpty()) << "no offer came";
  // Later: the copy stays, and the editor comes up with no second box.
  ASSERT_TRUE(Keys({QStringLiteral("Escape")}));
  ASSERT_FALSE(ActiveWindow(QStringLiteral("^unit\\.pas - Quorvel Host$")).isEmpty());
  // Once a key reaches the text, no box is up or still to come: a box would hold the key.
  ASSERT_TRUE(Type(QStringLiteral("x")));
  ASSERT_FALSE(ActiveWindow(QStringLiteral("^unit\\.pas\\* - Quorvel Host$")).isEmpty());
  EXPECT_TRUE(XDoTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                       QStringLiteral("--name"), QStringLiteral("^Quorvel Host$")})
                  .out.empty())
      << "asked again";
  host.terminate();
  const FinishedCommand ended = FinishCommand(host, 30'000);
  ASSERT_TRUE(ended.finished);
  EXPECT_EQ(ended.err, "quorvel-host: a save of " + Unit().toStdString() +
                           " was cut off; what the file held before is in " + copy.toStdString() +
                           ".\n");
  EXPECT_TRUE(QFile::exists(copy));
}

}  // namespace
}  // namespace quorvel
