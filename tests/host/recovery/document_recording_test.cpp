// SPDX-License-Identifier: MIT
// A document's recovery file as the editor writes it: every edit made in the text control comes
// back exactly from the file, the file goes when nothing is left to recover, and a damaged file
// is refused whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTextCursor>
#include <cerrno>
#include <cstring>
#include <functional>

#include "host/editor/edit_control.h"
#include "host/recovery/recovery.h"
#include "host/recovery/recovery_log_p.h"

namespace quorvel {
namespace {

// One session for the whole test program, in a folder of its own.
class DocumentRecordingTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    state_ = new QTemporaryDir;  // for the whole program; the folder goes at its end
    qputenv("XDG_STATE_HOME", QFile::encodeName(state_->path()));
    QString reason;
    ASSERT_TRUE(StartRecoverySession(reason)) << reason.toStdString();
  }
  static void TearDownTestSuite() {
    EndRecoverySession();
    delete state_;
  }

  // A control holding text, recorded as the editor window records it.
  void Load(const QString& text, const std::vector<OtherLineEnd>& ends = {}) {
    control_.Load(text, ends);
    recording_ = std::make_unique<DocumentRecording>(
        control_.document(),
        [this] {
          RecoveredDocument document;
          document.path = QStringLiteral("/units/gauges.pas");
          document.line_end = LineEnd::Lf;
          document.other_line_ends = control_.OtherLineEnds();
          return document;
        },
        [this] { return control_.TextOfReader(); }, nullptr);
  }

  // What the recovery file brings back once every pending edit is written.
  RecoveredDocument Recovered() {
    FlushRecoveryFiles();
    QFile file(recording_->File());
    RecoveredDocument document;
    if (!file.open(QIODevice::ReadOnly)) {
      ADD_FAILURE() << "no recovery file " << recording_->File().toStdString();
      return document;
    }
    QString reason;
    EXPECT_TRUE(ReadRecoveryLog(file.readAll(), document, reason)) << reason.toStdString();
    return document;
  }

  static QTemporaryDir* state_;
  TEditControl control_;
  std::unique_ptr<DocumentRecording> recording_;
};

QTemporaryDir* DocumentRecordingTest::state_ = nullptr;

void Select(QTextCursor& cursor, int from, int to) {
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
}

struct EditCase {
  const char* name;
  std::function<void(TEditControl&)> edit;
  QString expected;
};

// Each row edits what the row before left; after each, the file brings back the whole text.
TEST_F(DocumentRecordingTest, BringsBackEveryEditExactly) {
  Load(QStringLiteral("unit Gauges;\ninterface\nend."));
  const auto at = [](TEditControl& control, int from, int to, const QString& text) {
    QTextCursor cursor(control.document());
    Select(cursor, from, to);
    cursor.insertText(text);
  };
  const EditCase cases[] = {
      {"insert at the start", [&](TEditControl& c) { at(c, 0, 0, QStringLiteral("{ a }")); },
       QStringLiteral("{ a }unit Gauges;\ninterface\nend.")},
      {"insert at the end", [&](TEditControl& c) { at(c, 32, 32, QStringLiteral("\n")); },
       QStringLiteral("{ a }unit Gauges;\ninterface\nend.\n")},
      {"delete within a line", [&](TEditControl& c) { at(c, 0, 5, QString()); },
       QStringLiteral("unit Gauges;\ninterface\nend.\n")},
      {"replace across lines",
       [&](TEditControl& c) { at(c, 5, 22, QStringLiteral("Dials;\nimplementation")); },
       QStringLiteral("unit Dials;\nimplementation\nend.\n")},
      {"paste several lines",
       [&](TEditControl& c) {
         QTextCursor cursor(c.document());
         cursor.setPosition(12);
         c.setTextCursor(cursor);
         QGuiApplication::clipboard()->setText(QStringLiteral("uses\r\n  Classes;\r\n"));
         c.paste();
       },
       QStringLiteral("unit Dials;\nuses\n  Classes;\nimplementation\nend.\n")},
      {"characters beyond the BMP",
       [&](TEditControl& c) { at(c, 0, 0, QStringLiteral("// \U0001F600 \U00010348\n")); },
       QStringLiteral(
           "// \U0001F600 \U00010348\nunit Dials;\nuses\n  Classes;\nimplementation\nend.\n")},
      {"characters the document makes structure of",
       [&](TEditControl& c) { at(c, 0, 0, QStringLiteral("\u00A0")); },
       QStringLiteral(
           "\u00A0// \U0001F600 \U00010348\nunit Dials;\nuses\n  Classes;\nimplementation\n"
           "end.\n")},
      {"delete everything",
       [&](TEditControl& c) { c.selectAll(), c.textCursor().removeSelectedText(); }, QString()},
      {"undo it", [&](TEditControl& c) { c.undo(); },
       QStringLiteral(
           "\u00A0// \U0001F600 \U00010348\nunit Dials;\nuses\n  Classes;\nimplementation\n"
           "end.\n")},
  };
  for (const EditCase& c : cases) {
    c.edit(control_);
    ASSERT_EQ(control_.Text(), c.expected) << c.name;
    EXPECT_EQ(Recovered().text, c.expected) << c.name;
  }
}

// Keys as a user types them, Enter with its indentation among them.
TEST_F(DocumentRecordingTest, BringsBackTypedKeys) {
  Load(QStringLiteral("end."));
  control_.show();  // highlighted, as on screen
  QTest::keyClicks(&control_, QStringLiteral("  begin"));
  QTest::keyClick(&control_, Qt::Key_Return);
  QTest::keyClicks(&control_, QStringLiteral("x;"));
  QTest::keyClick(&control_, Qt::Key_Return);
  ASSERT_EQ(control_.Text(), QStringLiteral("  begin\n  x;\n  end."));
  EXPECT_EQ(Recovered().text, QStringLiteral("  begin\n  x;\n  end."));
}

TEST_F(DocumentRecordingTest, KeepsCharactersShownThroughStandIns) {
  Load(QStringLiteral("a\u2028b\u2029c"));
  QTextCursor cursor(control_.document());
  cursor.setPosition(1);
  control_.setTextCursor(cursor);
  QGuiApplication::clipboard()->setText(QStringLiteral("\uFDD0x"));
  control_.paste();
  EXPECT_EQ(Recovered().text, QStringLiteral("a\uFDD0x\u2028b\u2029c"));
}

TEST_F(DocumentRecordingTest, KeepsEachLinesOwnEnd) {
  Load(QStringLiteral("one\ntwo\nthree"), {{1, LineEnd::CrLf}});
  QTextCursor cursor(control_.document());
  cursor.setPosition(0);
  cursor.insertText(QStringLiteral("zero\n"));
  const RecoveredDocument recovered = Recovered();
  EXPECT_EQ(recovered.text, QStringLiteral("zero\none\ntwo\nthree"));
  EXPECT_EQ(recovered.other_line_ends, (std::vector<OtherLineEnd>{{2, LineEnd::CrLf}}));
}

// Thousands of edits: the log is written again as one text on the way, and still replays.
TEST_F(DocumentRecordingTest, SurvivesManyEditsAndCompaction) {
  Load(QString(20'000, QLatin1Char('x')));
  QTextCursor cursor(control_.document());
  QString expected(20'000, QLatin1Char('x'));
  for (int i = 0; i < 3'000; ++i) {
    const int at = (i * 7919) % static_cast<int>(expected.size());
    cursor.setPosition(at);
    cursor.insertText(QStringLiteral("line %1\n").arg(i));
    expected.insert(at, QStringLiteral("line %1\n").arg(i));
    if (i % 100 == 0) recording_->Flush();
  }
  ASSERT_EQ(control_.Text(), expected);
  EXPECT_EQ(Recovered().text, expected);
}

TEST_F(DocumentRecordingTest, GoesWhenNothingIsLeftToRecover) {
  Load(QStringLiteral("begin end."));
  const QString file = recording_->File();
  QTextCursor cursor(control_.document());
  cursor.insertText(QStringLiteral("x"));
  recording_->Flush();
  FlushRecoveryFiles();
  ASSERT_TRUE(QFile::exists(file));
  control_.document()->setModified(false);  // as a save does
  FlushRecoveryFiles();
  EXPECT_FALSE(QFile::exists(file));

  cursor.insertText(QStringLiteral("y"));
  EXPECT_EQ(Recovered().text, QStringLiteral("xybegin end."));
  recording_->Discard();  // as a window closed without saving does
  FlushRecoveryFiles();
  EXPECT_FALSE(QFile::exists(file));

  cursor.insertText(QStringLiteral("z"));
  recording_->Flush();
  recording_.reset();  // as at the end of a session: the file stays
  FlushRecoveryFiles();
  EXPECT_TRUE(QFile::exists(file));
}

// What the program writes to standard error while it lives.
class StandardError {
 public:
  StandardError() : saved_(::dup(STDERR_FILENO)) {
    file_.open();
    std::fflush(stderr);
    ::dup2(file_.handle(), STDERR_FILENO);
  }
  ~StandardError() {
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QByteArray Read() {
    std::fflush(stderr);
    file_.seek(0);
    return file_.readAll();
  }

 private:
  QTemporaryFile file_;
  int saved_;
};

// The recovery folder on a small file system that fills up: a saved file in it stays as it is,
// the recovery file keeps what it last held whole, the user hears of it once, and once there is
// room again the recording goes on with the whole text.
TEST_F(DocumentRecordingTest, AFullDiskLosesNoSavedDataAndSaysSoOnce) {
  const QByteArray folder = QFile::encodeName(RecoveryFolder());
  if (::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=128k,mode=0700") != 0) {
    GTEST_SKIP() << "mounting a 128 KiB tmpfs needs root (CAP_SYS_ADMIN): " << std::strerror(errno);
  }
  const struct Unmount {
    QByteArray folder;
    ~Unmount() { ::umount2(folder.constData(), MNT_DETACH); }
  } unmount{folder};
  const QString saved_path = RecoveryFolder() + QStringLiteral("/saved.pas");
  const QByteArray saved(20'000, 'S');
  {
    QFile file(saved_path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(saved), saved.size());
  }
  StandardError errors;
  Load(QString(8'000, QLatin1Char('a')));
  QTextCursor cursor(control_.document());
  cursor.insertText(QStringLiteral("kept "));
  const QString kept = control_.Text();
  ASSERT_EQ(Recovered().text, kept);

  // Everything left taken, a byte at a time at the end.
  QFile filler(RecoveryFolder() + QStringLiteral("/filler"));
  ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
  const QByteArray block(4'096, 'f');
  while (filler.write(block) == block.size() && filler.flush()) {
  }
  while (filler.write("f", 1) == 1 && filler.flush()) {
  }
  for (int i = 0; i < 3; ++i) {
    cursor.insertText(QString(3'000, QLatin1Char('b')));
    recording_->Flush();
    FlushRecoveryFiles();
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(errors.Read().count("Recovery files cannot be written"), 1) << errors.Read().data();
  QFile saved_file(saved_path);
  ASSERT_TRUE(saved_file.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved_file.readAll(), saved);
  {
    QFile file(recording_->File());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    RecoveredDocument document;
    QString reason;
    ASSERT_TRUE(ReadRecoveryLog(file.readAll(), document, reason)) << reason.toStdString();
    EXPECT_EQ(document.text, kept);
  }

  filler.close();
  ASSERT_TRUE(filler.remove()) << filler.errorString().toStdString();
  cursor.insertText(QStringLiteral("room again"));
  EXPECT_EQ(Recovered().text, control_.Text()) << errors.Read().data();
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMessageBox*>(widget) != nullptr) widget->close();  // deletes itself
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  recording_->Discard();
  FlushRecoveryFiles();
}

// An offer says whether the file changed on disk, or went, since its edits were recorded.
TEST_F(DocumentRecordingTest, AnOfferKnowsWhetherItsFileChangedOnDisk) {
  QTemporaryDir units;
  ASSERT_TRUE(units.isValid());
  const QString path = units.filePath(QStringLiteral("unit.pas"));
  const auto put = [](const QString& name, const QByteArray& bytes) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
  };
  put(path, "unit Gauges;\n");
  RecoveredDocument document;
  document.path = path;
  document.text = QStringLiteral("unit Gauges; { edited }\n");
  QByteArray bytes;
  QString reason;
  ASSERT_TRUE(ReadDiskFile(path, kFileSizeLimit, bytes, document.disk, reason));
  put(RecoveryFolder() + QStringLiteral("/400-changed-1.recovery"), SnapshotRecord(document));

  const auto state = [&path] {
    const std::vector<RecoveryOffer> offers = FindRecoveryOffers(path);
    return offers.size() == 1 ? offers.front().disk_state : DiskState::Unchanged;
  };
  ASSERT_EQ(FindRecoveryOffers(path).size(), 1u);
  EXPECT_EQ(state(), DiskState::Unchanged);
  put(path, "unit Dials;\n\n");
  EXPECT_EQ(state(), DiskState::Changed);
  ASSERT_TRUE(QFile::remove(path));
  EXPECT_EQ(state(), DiskState::Gone);
  EXPECT_TRUE(QFile::remove(RecoveryFolder() + QStringLiteral("/400-changed-1.recovery")));
}

// A record cut short is what a kill during a write leaves: the text up to it comes back. A record
// damaged inside is never applied, nor is anything after it.
TEST(RecoveryLog, RefusesDamageButNotARecordCutShort) {
  RecoveredDocument document;
  document.path = QStringLiteral("/units/a.pas");
  document.text = QStringLiteral("begin\nend.");
  const QByteArray first = SnapshotRecord(document);
  const QByteArray edit = EditsRecord({{5, 0, QStringLiteral(" x := 1;")}}, 18, 1'700'000'000'000);
  const QByteArray second = EditsRecord({{0, 5, QStringLiteral("BEGIN")}}, 18, 1'700'000'001'000);

  RecoveredDocument read;
  QString reason;
  ASSERT_TRUE(ReadRecoveryLog(first + edit + second, read, reason)) << reason.toStdString();
  EXPECT_EQ(read.text, QStringLiteral("BEGIN x := 1;\nend."));
  EXPECT_EQ(read.path, QStringLiteral("/units/a.pas"));
  EXPECT_EQ(read.last_edit_ms, 1'700'000'001'000);

  ASSERT_TRUE(ReadRecoveryLog(first + edit + second.left(second.size() - 3), read, reason));
  EXPECT_EQ(read.text, QStringLiteral("begin x := 1;\nend."));

  QByteArray damaged = first + edit + second;
  damaged[first.size() + 8] = static_cast<char>(damaged[first.size() + 8] ^ 0x20);
  read.text = QStringLiteral("untouched");
  EXPECT_FALSE(ReadRecoveryLog(damaged, read, reason));
  EXPECT_EQ(read.text, QStringLiteral("untouched"));
  EXPECT_TRUE(reason.contains(QStringLiteral("damaged"))) << reason.toStdString();

  // An edit beyond the text it meets is damage too, though its record is whole.
  EXPECT_FALSE(ReadRecoveryLog(first + EditsRecord({{40, 1, QString()}}, 9, 0), read, reason));
  EXPECT_FALSE(ReadRecoveryLog(QByteArray("QUORVEL-RECOVERY 1\n"), read, reason));
  EXPECT_FALSE(ReadRecoveryLog(QByteArray("unit Gauges;"), read, reason));
}

// Files left by a program that ended are offered; those of a program still running are not.
TEST_F(DocumentRecordingTest, OffersOnlyWhatARunningProgramDoesNotHold) {
  const QString folder = RecoveryFolder();
  RecoveredDocument document;
  document.path = QStringLiteral("/units/ended.pas");
  document.text = QStringLiteral("kept");
  const auto put = [&](const QString& name, const QByteArray& bytes) {
    QFile file(folder + QLatin1Char('/') + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  };
  put(QStringLiteral("100-ended.lock"), {});
  put(QStringLiteral("100-ended-1.recovery"), SnapshotRecord(document));
  put(QStringLiteral("200-running.lock"), {});
  put(QStringLiteral("200-running-1.recovery"), SnapshotRecord(document));
  put(QStringLiteral("300-damaged.lock"), {});
  put(QStringLiteral("300-damaged-1.recovery"),
      QByteArray("QUORVEL-RECOVERY 1\nS\xff\xff\xff\x7f"));
  QFile running(folder + QStringLiteral("/200-running.lock"));
  ASSERT_TRUE(running.open(QIODevice::ReadWrite));
  ASSERT_EQ(::flock(running.handle(), LOCK_EX | LOCK_NB), 0);

  // Copies of originals that saves in place keep: one whose save was killed, one whose save still
  // runs, and one not yet begun.
  put(QStringLiteral("in-place-killed"), QByteArray("unit Killed;\r\nend.\r\n"));
  put(QStringLiteral("in-place-killed.path"), QByteArray("/units/killed.pas"));
  put(QStringLiteral("in-place-saving"), QByteArray("unit Saving;"));
  put(QStringLiteral("in-place-saving.path"), QByteArray("/units/saving.pas"));
  put(QStringLiteral("in-place-begun"), QByteArray("unit Begun;"));
  QFile saving(folder + QStringLiteral("/in-place-saving"));
  ASSERT_TRUE(saving.open(QIODevice::ReadOnly));
  ASSERT_EQ(::flock(saving.handle(), LOCK_EX | LOCK_NB), 0);

  const std::vector<RecoveryOffer> offers = FindRecoveryOffers();
  ASSERT_EQ(offers.size(), 3u);
  std::vector<QString> names;
  for (const RecoveryOffer& offer : offers) names.push_back(QFileInfo(offer.file).fileName());
  EXPECT_NE(std::find(names.begin(), names.end(), QStringLiteral("100-ended-1.recovery")),
            names.end());
  const auto damaged = std::find_if(offers.begin(), offers.end(),
                                    [](const RecoveryOffer& offer) { return !offer.readable; });
  ASSERT_NE(damaged, offers.end());
  EXPECT_TRUE(damaged->file.endsWith(QStringLiteral("300-damaged-1.recovery")));

  const auto original = std::find_if(offers.begin(), offers.end(),
                                     [](const RecoveryOffer& offer) { return offer.original; });
  ASSERT_NE(original, offers.end());
  EXPECT_EQ(original->document.path, QStringLiteral("/units/killed.pas"));
  EXPECT_EQ(original->document.text, QStringLiteral("unit Killed;\nend.\n"));
  EXPECT_EQ(original->document.line_end, LineEnd::CrLf);
  RemoveRecoveryFile(*original);
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/in-place-killed")));
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/in-place-killed.path")));

  EXPECT_EQ(FindRecoveryOffers(QStringLiteral("/units/ended.pas")).size(), 1u);
  EXPECT_TRUE(FindRecoveryOffers(QStringLiteral("/units/other.pas")).empty());
}

}  // namespace
}  // namespace quorvel
