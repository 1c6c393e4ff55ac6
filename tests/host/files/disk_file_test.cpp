// SPDX-License-Identifier: MIT
// Reading and saving on a real file system: FIFOs, devices, sockets, links, read-only folders
// and a full disk.
#include "host/files/disk_file.h"
#include "host/recovery/recovery_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace quorvel {
namespace {

constexpr uid_t kNobody = 65534;

class DiskFile : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    // The previous directory is taken before the change, because TearDown returns to it and later
    // tests in the same process would otherwise run inside a folder that QTemporaryDir deletes.
    previous_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder_.path()));  // so that messages show short paths
    // Copies of files written in place go there, not to the state of whoever runs the tests.
    previous_state_ = qgetenv("XDG_STATE_HOME");
    // This must be set before any save runs, since RecoveryFolder is expected later to be
    // state_/quorvel/recovery, and in-place copies are written there.
    qputenv("XDG_STATE_HOME", QFile::encodeName(state_.path()));
  }
  void TearDown() override {
    QDir::setCurrent(previous_);
    qputenv("XDG_STATE_HOME", previous_state_);
  }

  // Writes bytes to a path relative to the test folder, truncating whatever it held before. A
  // failed open or a short write is a fatal assertion, and it returns from this helper only, not
  // from the calling test.
  static void Put(const char* path, const QByteArray& bytes) {
    QFile file(QString::fromUtf8(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path;
    ASSERT_EQ(file.write(bytes), bytes.size());
  }

  // Gives "(unreadable)" instead of failing, so a comparison reports a mismatch and the test goes
  // on to its other checks.
  static std::string Content(const char* path) {
    QFile file(QString::fromUtf8(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "(unreadable)";
  }

  // lstat is used so that a symbolic link reports itself and not its target. A failed call is a
  // non-fatal failure that returns the zeroed struct, whose kind bits match none of the kinds the
  // tests expect.
  static struct stat Status(const char* path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path, &status), 0) << path;
    return status;
  }

  // The DiskIdentity that WriteDiskFile fills in is dropped, for tests that look only at success
  // and reason.
  static bool Save(const char* path, const QByteArray& bytes, QString& reason) {
    DiskIdentity written;
    return WriteDiskFile(QString::fromUtf8(path), bytes, written, reason);
  }

  // The working folder of each test. It is deleted with its contents when the fixture ends, so the
  // tests leave files in it freely.
  QTemporaryDir folder_;
  // Stands in as XDG_STATE_HOME, so recovery copies land under it.
  QTemporaryDir state_;
  QString previous_;
  QByteArray previous_state_;
};

// The bound is 1024 here. 1024 bytes is read whole, and 1025 is refused with the bound in the
// reason and with no bytes kept (size 0). A missing path and a folder give their own reasons.
TEST_F(DiskFile, ReadingStopsAtTheBoundAndSaysWhy) {
  Put("small", QByteArray(1000, 'x'));
  Put("at-bound", QByteArray(1024, 'x'));
  Put("past-bound", QByteArray(1025, 'x'));
  ASSERT_TRUE(QDir().mkdir(QStringLiteral("folder")));
  const struct {
    const char* path;
    const char* reason;  // empty: read whole
    qsizetype size;
  } cases[] = {
      {"small", "", 1000},
      {"at-bound", "", 1024},
      {"past-bound", "it is larger than 1024 bytes, the most the editor reads", 0},
      {"missing", "there is no such file", 0},
      {"folder", "it is a folder, not a file", 0},
  };
  for (const auto& c : cases) {
    QByteArray bytes;
    DiskIdentity identity;
    QString reason;
    const bool read = ReadDiskFile(QString::fromUtf8(c.path), 1024, bytes, identity, reason);
    EXPECT_EQ(reason.toStdString(), c.reason) << c.path;
    // The expression is true only for the empty reason, so each case is expected to succeed
    // exactly when it gives no reason.
    EXPECT_EQ(read, *c.reason == '\0') << c.path;
    EXPECT_EQ(bytes.size(), c.size) << c.path;
  }
  // A script may come from a device or a pipe; the bound still ends an endless one.
  QByteArray bytes;
  DiskIdentity identity;
  QString reason;
  // /dev/zero never ends, so only the bound stops it. The reason shows the bound, in bytes above
  // and in MiB here for kFileSizeLimit.
  EXPECT_FALSE(ReadDiskFile(QStringLiteral("/dev/zero"), kFileSizeLimit, bytes, identity, reason,
                            ReadableKinds::Streams));
  EXPECT_EQ(reason.toStdString(), "it is larger than 64 MiB, the most the editor reads");
  // bytes still holds whatever the refused read left. A size of 0 after this read shows that a
  // read replaces the content rather than appending to it.
  EXPECT_TRUE(ReadDiskFile(QStringLiteral("/dev/null"), 1024, bytes, identity, reason,
                           ReadableKinds::Streams));
  EXPECT_EQ(bytes.size(), 0);
  // The name is 7 characters with a zero at index 5; the explicit length keeps that zero in the
  // QString. The read is refused even though a file named "small" exists.
  EXPECT_FALSE(ReadDiskFile(QString::fromUtf8("small\0x", 7), 1024, bytes, identity, reason));
  EXPECT_EQ(reason.toStdString(), "the name holds a zero character");
}

// A FIFO without a writer would hold an open forever: it, a socket and a device are looked at
// without blocking and refused before anything is read; as a script's stream the FIFO is empty.
TEST_F(DiskFile, OpeningRefusesWhatIsNotARegularFileWithoutWaiting) {
  ASSERT_EQ(::mkfifo("fifo", 0644), 0);
  // The link must give the FIFO's reason, so the kind is judged on what the link points at.
  ASSERT_EQ(::symlink("fifo", "link-to-fifo"), 0);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The relative sun_path makes bind create the socket file "socket" in the test folder. It stays
  // until the end of the test, where the listener is closed.
  std::strcpy(address.sun_path, "socket");
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const struct {
    const char* path;
    const char* reason;
  } cases[] = {
      {"fifo", "it is a FIFO, not a regular file"},
      {"link-to-fifo", "it is a FIFO, not a regular file"},
      {"socket", "it is a socket, not a regular file"},
      {"/dev/null", "it is a character device, not a regular file"},
      {"/dev/zero", "it is a character device, not a regular file"},
  };
  for (const auto& c : cases) {
    QByteArray bytes;
    DiskIdentity identity;
    QString reason;
    EXPECT_FALSE(ReadDiskFile(QString::fromUtf8(c.path), 1024, bytes, identity, reason)) << c.path;
    EXPECT_EQ(reason.toStdString(), c.reason) << c.path;
  }
  // bytes starts out non-empty, so a size of 0 afterwards proves that the FIFO read as a stream
  // put its empty content in place.
  QByteArray bytes = "left over";
  DiskIdentity identity;
  QString reason;
  EXPECT_TRUE(
      ReadDiskFile(QStringLiteral("fifo"), 1024, bytes, identity, reason, ReadableKinds::Streams))
      << reason.toStdString();
  EXPECT_EQ(bytes.size(), 0);
  ::close(listener);
}

// Each save is refused with a reason naming the kind, and the path keeps its kind afterwards.
// Links are checked with lstat, so "link-to-fifo" must still be a link and not a file put in its
// place.
TEST_F(DiskFile, RefusesToSaveOverWhatIsNotARegularFile) {
  ASSERT_EQ(::mkfifo("fifo", 0644), 0);
  ASSERT_TRUE(QDir().mkdir(QStringLiteral("folder")));
  // A device node of our own where the test may make one (as root), else the system's.
  const char* device = ::mknod("null", S_IFCHR | 0666, makedev(1, 3)) == 0 ? "null" : "/dev/null";
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, "socket");
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // A save through this link must not create the link's target. The check for nowhere.pas comes
  // after the loop.
  ASSERT_EQ(::symlink("nowhere.pas", "dangling"), 0);
  ASSERT_EQ(::symlink("fifo", "link-to-fifo"), 0);

  const struct {
    const char* path;
    const char* reason;
    // A kind of 0 means no path should exist afterwards, so there is nothing to check.
    mode_t kind;  // what must still be there afterwards
  } cases[] = {
      {"fifo", "it is a FIFO, not a regular file, and was left as it is", S_IFIFO},
      {"link-to-fifo", "it is a FIFO, not a regular file, and was left as it is", S_IFLNK},
      {device, "it is a character device, not a regular file, and was left as it is", S_IFCHR},
      {"/dev/full", "it is a character device, not a regular file, and was left as it is", S_IFCHR},
      {"socket", "it is a socket, not a regular file, and was left as it is", S_IFSOCK},
      {"folder", "it is a folder, not a file", S_IFDIR},
      {"dangling", "it is a link to a file that does not exist", S_IFLNK},
      {"no/such/folder/a.pas", "No such file or directory", 0},
  };
  for (const auto& c : cases) {
    QString reason;
    EXPECT_FALSE(Save(c.path, "text", reason)) << c.path;
    EXPECT_EQ(reason.toStdString(), c.reason) << c.path;
    // lstat would fail on the missing path, so that case skips the kind check.
    if (c.kind != 0) {
      EXPECT_EQ(Status(c.path).st_mode & S_IFMT, c.kind) << c.path;
    }
  }
  EXPECT_FALSE(QFile::exists(QStringLiteral("nowhere.pas")));
  ::close(listener);

  QString reason;
  EXPECT_FALSE(Save("", "text", reason));
  EXPECT_EQ(reason.toStdString(), "the name is empty");
  DiskIdentity written;
  // Only "a.pas" comes before the zero. The check below shows that no file of that shorter name
  // was created.
  EXPECT_FALSE(WriteDiskFile(QString::fromUtf8("a.pas\0b", 7), "text", written, reason));
  EXPECT_EQ(reason.toStdString(), "the name holds a zero character");
  EXPECT_FALSE(QFile::exists(QStringLiteral("a.pas")));
}

// Checks that the mode 0640 is kept. The owner is kept too, but it is checked only as root, since
// only root may hand a file to another user. A symbolic link stays a link and its target takes the
// text. A hard-linked file is written in the same inode, so its other name sees the new text. A
// new file gets 0666 less the umask.
TEST_F(DiskFile, SavingKeepsPermissionsOwnerLinksAndOtherNames) {
  Put("unit.pas", "old");
  ASSERT_EQ(::chmod("unit.pas", 0640), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown("unit.pas", kNobody, kNobody), 0);
  }
  Put("target.pas", "old");
  ASSERT_EQ(::symlink("target.pas", "link.pas"), 0);
  Put("first.pas", "old");
  ASSERT_EQ(::link("first.pas", "second.pas"), 0);
  // The inode is taken before the save. If it is equal afterwards, the file was not replaced by a
  // new one renamed over it.
  const ino_t first_inode = Status("first.pas").st_ino;

  QString reason;
  ASSERT_TRUE(Save("unit.pas", "new text", reason)) << reason.toStdString();
  ASSERT_TRUE(Save("link.pas", "through the link", reason)) << reason.toStdString();
  ASSERT_TRUE(Save("first.pas", "both names", reason)) << reason.toStdString();
  ASSERT_TRUE(Save("new.pas", "created", reason)) << reason.toStdString();

  EXPECT_EQ(Content("unit.pas"), "new text");
  EXPECT_EQ(Status("unit.pas").st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(Status("unit.pas").st_uid, kNobody);
    EXPECT_EQ(Status("unit.pas").st_gid, kNobody);
  }
  EXPECT_TRUE(S_ISLNK(Status("link.pas").st_mode));
  EXPECT_EQ(Content("target.pas"), "through the link");
  EXPECT_EQ(Content("second.pas"), "both names");
  EXPECT_EQ(Status("first.pas").st_ino, first_inode);
  EXPECT_EQ(Status("first.pas").st_nlink, 2u);
  EXPECT_EQ(Content("new.pas"), "created");
  // The umask can only be read by setting it, so it is put back at once, before anything else
  // creates files.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(Status("new.pas").st_mode & 07777, 0666u & ~mask);
  // No temporary file stays behind.
  EXPECT_EQ(QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 6);
}

// In a folder that takes no new file, a writable file is written in place; one that is not
// writable is refused.
// The commands' output, or empty when they failed.
std::string Output(const std::string& command) {
  // The command's stderr goes to /dev/null, so only its stdout is collected.
  std::string out;
  if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[512];
    // fread returns 0 at the end of the stream or on an error, and either one ends the loop.
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) {
      out.append(buffer, count);
    }
    // A non-zero status from the command, for example from the last step of an && chain, empties
    // the result, so callers read empty as failure.
    if (::pclose(pipe) != 0) out.clear();
  }
  return out;
}

// A saved file keeps its access control list and extended attributes, whether they are carried
// to the new file or the file is written in place.
TEST_F(DiskFile, SavingKeepsAccessControlListsAndExtendedAttributes) {
  Put("unit.pas", "old");
  // setfacl and setfattr print nothing when they succeed. The trailing echo makes success
  // non-empty, and any failing step stops the chain and gives empty.
  if (Output("setfacl -m u:nobody:rw unit.pas && setfattr -n user.note -v keep unit.pas && echo ok")
          .empty()) {
    GTEST_SKIP() << "this file system (or system) takes no ACLs or extended attributes here";
  }
  // -c leaves out the comment header, so the listing compared after the save holds only the
  // entries.
  const std::string acl = Output("getfacl -c unit.pas");
  ASSERT_NE(acl.find("user:nobody:rw-"), std::string::npos) << acl;
  QString reason;
  ASSERT_TRUE(Save("unit.pas", "new text", reason)) << reason.toStdString();
  EXPECT_EQ(Content("unit.pas"), "new text");
  // The whole listing must be identical, so the named entry and the mask survive the save.
  EXPECT_EQ(Output("getfacl -c unit.pas"), acl);
  // --only-values prints the raw value, without a newline, hence the bare "keep".
  EXPECT_EQ(Output("getfattr --only-values -n user.note unit.pas"), "keep");
}

// A save killed midway leaves its temporary file; the next save in that folder removes it, but
// never one that a live save still holds.
TEST_F(DiskFile, ASaveRemovesTheTemporaryFilesOfKilledSaves) {
  Put(".quorvel-save-killed", QByteArray(1000, 'x'));
  Put(".quorvel-save-live", "being written");
  // An exclusive flock held by this process marks the file as belonging to a save that is still
  // running. The save removes the unlocked file and must leave this one.
  const int live = ::open(".quorvel-save-live", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  Put("unit.pas", "old");
  QString reason;
  ASSERT_TRUE(Save("unit.pas", "new", reason)) << reason.toStdString();
  EXPECT_FALSE(QFile::exists(QStringLiteral(".quorvel-save-killed")));
  EXPECT_TRUE(QFile::exists(QStringLiteral(".quorvel-save-live")));
  ::close(live);
  // QDir sorts the names, so the dot-named file comes first. No temporary file of this save
  // remains.
  EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString(),
            ".quorvel-save-live unit.pas");
}

// A save in place keeps a copy of the earlier content in the recovery folder only while it writes;
// a copy that a killed save left (no save holds its lock) is found with the file it belongs to.
TEST_F(DiskFile, CopiesLeftByKilledInPlaceSavesAreFound) {
  Put("first.pas", "old");
  // The second name makes the save write in place, as the content of second.pas below confirms.
  ASSERT_EQ(::link("first.pas", "second.pas"), 0);
  QString reason;
  ASSERT_TRUE(Save("first.pas", "new", reason)) << reason.toStdString();
  EXPECT_EQ(Content("second.pas"), "new");
  const QString folder = RecoveryFolder();
  EXPECT_EQ(folder.toStdString(),
            state_.filePath(QStringLiteral("quorvel/recovery")).toStdString());
  // Once the save has finished, its copy of the earlier content is gone from the recovery folder.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString(), "");
  // The recovery folder is expected to have been created with mode 0700.
  EXPECT_EQ(Status(QFile::encodeName(folder).constData()).st_mode & 07777, 0700u);

  // Each copy has a sibling ".path" file whose text is the file it belongs to. Those paths are
  // only compared, never opened.
  const std::string left = folder.toStdString() + "/in-place-Ab12Cd";
  const std::string live = folder.toStdString() + "/in-place-Ef34Gh";
  Put(left.c_str(), "old");
  Put((left + ".path").c_str(), "/home/me/first.pas");
  Put(live.c_str(), "older");
  Put((live + ".path").c_str(), "/home/me/other.pas");
  // The lock is held across InterruptedSaves and released only after it returns, so the "live"
  // copy counts as held and is skipped.
  const int held = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const std::vector<InterruptedSave> found = InterruptedSaves();
  ::close(held);
  // Only the unlocked copy is found, and it is reported with the path from its ".path" file.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].path.toStdString(), "/home/me/first.pas");
  EXPECT_EQ(found[0].copy.toStdString(), left);
}

// In a folder of mode 0555, the writable file is saved in place and keeps its inode. The 0444 file
// and a new name are refused with the system's reason. No extra file is left in the folder.
TEST_F(DiskFile, ReadOnlyFolder) {
  ASSERT_TRUE(QDir().mkdir(QStringLiteral("locked")));
  Put("locked/writable.pas", "old");
  Put("locked/readonly.pas", "old");
  ASSERT_EQ(::chmod("locked/writable.pas", 0666), 0);
  ASSERT_EQ(::chmod("locked/readonly.pas", 0444), 0);
  ASSERT_EQ(::chmod("locked", 0555), 0);
  // QTemporaryDir makes its folder 0700. The user the child drops to needs 0755 to reach "locked"
  // at all.
  ASSERT_EQ(::chmod(".", 0755), 0);
  const ino_t inode = Status("locked/writable.pas").st_ino;

  // As root every folder takes files, so the saves run as nobody, in a child process.
  const auto save_as_user = [](const char* path) -> std::string {
    // The child writes "saved" or the reason into the pipe, and the parent returns that text as
    // the result.
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(pipe_ends[0]);
      // The group is dropped first, because after setuid the process may no longer change its
      // group. If either call fails, the child exits without writing, and the parent sees an empty
      // string.
      if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(2);
      QString reason;
      const bool saved = Save(path, "new", reason);
      const QByteArray said = saved ? QByteArray("saved") : reason.toUtf8();
      // _exit keeps the forked copy from running the parent's exit handlers and test teardown.
      if (::write(pipe_ends[1], said.constData(), static_cast<std::size_t>(said.size())) < 0) {
        ::_exit(3);
      }
      ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string said;
    char buffer[256];
    // The read ends at end of file, which comes only when every write end is closed: the parent's,
    // closed above, and the child's, closed as it exits.
    for (ssize_t count; (count = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
      said.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(pipe_ends[0]);
    // The exit status is not checked; the text read from the pipe decides the result.
    int status = 0;
    ::waitpid(child, &status, 0);
    return said;
  };
  EXPECT_EQ(save_as_user("locked/writable.pas"), "saved");
  EXPECT_EQ(save_as_user("locked/readonly.pas"), "Permission denied");
  EXPECT_EQ(save_as_user("locked/new.pas"), "Permission denied");
  ::chmod("locked", 0755);

  // "locked" was made 0755 again above, so its entries can be deleted when the test folder is
  // removed.
  EXPECT_EQ(Content("locked/writable.pas"), "new");
  EXPECT_EQ(Status("locked/writable.pas").st_ino, inode);
  EXPECT_EQ(Content("locked/readonly.pas"), "old");
  // Exactly two files: neither new.pas nor a temporary file was left in "locked".
  EXPECT_EQ(QDir(QStringLiteral("locked")).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// On a full disk the save fails before the file changes, whether it is replaced or, having two
// names, written in place.
TEST_F(DiskFile, FullDiskLeavesTheFileAsItWas) {
  ASSERT_TRUE(QDir().mkdir(QStringLiteral("small")));
  // The mount needs privilege, so without it the test is skipped rather than failed.
  if (::mount("tmpfs", "small", "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "mounting a 64 KiB tmpfs needs root (CAP_SYS_ADMIN): " << std::strerror(errno);
  }
  // The destructor detaches the mount on any way out of the test, a failed ASSERT included, so the
  // test folder can then be removed. MNT_DETACH succeeds even while the mount is busy.
  const struct Unmount {
    ~Unmount() { ::umount2("small", MNT_DETACH); }
  } unmount;
  // 16 KiB plus 24 KiB leaves about 24 KiB of the 64 free. A 60 KiB new file beside single.pas
  // needs 60 KiB, and growing linked.pas in place needs 36 KiB more, so neither fits.
  const QByteArray old(40 * 1024, 'o');
  Put("small/single.pas", old.left(16 * 1024));
  Put("small/linked.pas", old.left(24 * 1024));
  ASSERT_EQ(::link("small/linked.pas", "small/other-name.pas"), 0);

  QString reason;
  EXPECT_FALSE(Save("small/single.pas", QByteArray(60 * 1024, 'n'), reason));
  EXPECT_EQ(reason.toStdString(), "No space left on device");
  EXPECT_FALSE(Save("small/linked.pas", QByteArray(60 * 1024, 'n'), reason));
  EXPECT_EQ(reason.toStdString(), "No space left on device");

  EXPECT_EQ(Content("small/single.pas"), old.left(16 * 1024).toStdString());
  EXPECT_EQ(Content("small/other-name.pas"), old.left(24 * 1024).toStdString());
  // The three names are single.pas, linked.pas and other-name.pas, with no temporary file left
  // over.
  EXPECT_EQ(QDir(QStringLiteral("small")).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// Rewriting the same bytes still counts as Unchanged. Different bytes of the same size count as
// Changed, so the check looks at content and not only at size. A removed file is Gone.
TEST_F(DiskFile, NoticesChangesByContent) {
  Put("unit.pas", "Unit A;");
  QByteArray bytes;
  DiskIdentity identity;
  QString reason;
  ASSERT_TRUE(ReadDiskFile(QStringLiteral("unit.pas"), kFileSizeLimit, bytes, identity, reason));
  const QString unit = QStringLiteral("unit.pas");
  EXPECT_EQ(CheckDiskFile(unit, identity, false), DiskState::Unchanged);
  Put("unit.pas", "Unit A;");  // written again, the same text
  EXPECT_EQ(CheckDiskFile(unit, identity, false), DiskState::Unchanged);
  Put("unit.pas", "Unit B;");  // the same size
  EXPECT_EQ(CheckDiskFile(unit, identity, false), DiskState::Changed);
  Put("unit.pas", "Unit A;\n");
  EXPECT_EQ(CheckDiskFile(unit, identity, true), DiskState::Changed);
  ASSERT_TRUE(QFile::remove(unit));
  EXPECT_EQ(CheckDiskFile(unit, identity, true), DiskState::Gone);
}

TEST_F(DiskFile, KnowsTheSameFileUnderAnotherName) {
  Put("unit.pas", "Unit A;");
  Put("other.pas", "Unit A;");
  ASSERT_EQ(::link("unit.pas", "hard.pas"), 0);
  ASSERT_EQ(::symlink("unit.pas", "soft.pas"), 0);
  QByteArray bytes;
  DiskIdentity identity;
  QString reason;
  ASSERT_TRUE(ReadDiskFile(QStringLiteral("unit.pas"), kFileSizeLimit, bytes, identity, reason));
  // The known path is absolute, while the names tried against it are relative.
  const QString known = QDir::current().absoluteFilePath(QStringLiteral("unit.pas"));
  for (const char* same : {"unit.pas", "./unit.pas", "hard.pas", "soft.pas"}) {
    EXPECT_TRUE(IsSameDiskFile(QString::fromUtf8(same), known, identity)) << same;
  }
  EXPECT_FALSE(IsSameDiskFile(QStringLiteral("other.pas"), known, identity));
  // An empty known path matches nothing, not even the name that was read.
  EXPECT_FALSE(IsSameDiskFile(QStringLiteral("unit.pas"), QString(), identity));
}

}  // namespace
}  // namespace quorvel
