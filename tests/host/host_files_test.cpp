// SPDX-License-Identifier: MIT
// quorvel-host started as a process on real files: every kind of file opened and saved back
// unedited, targets that must not be replaced, outputs that cannot be written, inputs without
// end, a file changed by another program, and a display that does not answer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/host/host_program.h"

namespace quorvel {
namespace {

class HostFiles : public HostProgram {
 protected:
  // The kind of file at name in the folder, as lstat sees it (a link is a link).
  mode_t Kind(const char* name) const {
    struct stat status {};
    ::lstat(QFile::encodeName(Path(name)).constData(), &status);
    return status.st_mode & S_IFMT;
  }
};

// --- Every kind of file: saved unedited it comes back byte for byte, or it is refused ---------

// A literal with its zero bytes, without the one that ends it.
template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

std::string EveryCodePage1252Character() {
  std::string bytes;
  for (int byte = 0x20; byte < 0x100; ++byte) bytes.push_back(static_cast<char>(byte));
  return bytes + "\r\n";
}

constexpr char kReadOnly[] =
    "quorvel-host: unit.pas holds NUL bytes, as a binary file does: it is open read-only.\n";

struct FileKindCase {
  const char* name;
  std::string unit;
  int status;       // 0: opened and saved; 1: refused at open
  const char* err;  // the notice or the refusal
};

class HostFileKind : public HostFiles, public testing::WithParamInterface<FileKindCase> {};

TEST_P(HostFileKind, SavedUneditedComesBackByteForByte) {
  const FileKindCase& c = GetParam();
  const FinishedCommand run = Play("save \"unit.pas\"\n", &c.unit);
  ASSERT_TRUE(run.finished);
  EXPECT_FALSE(run.crashed);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(Read("unit.pas"), c.unit);
}

const FileKindCase kFileKinds[] = {
    {"CrLf", "Unit A;\r\nEnd.\r\n", 0, ""},
    {"Lf", "Unit A;\nEnd.\n", 0, ""},
    {"CrOnly", "Unit A;\rEnd.\r", 0, ""},
    {"NoFinalLineEnd", "Unit A;\r\nEnd.", 0, ""},
    {"Empty", "", 0, ""},
    {"MixedLineEnds", "a\r\nb\nc\rd\r\n", 0, ""},
    {"LoneCrInAStringLiteral", "S := 'a\rb';\r\nEnd.\r\n", 0, ""},
    {"EveryCodePage1252Character", EveryCodePage1252Character(), 0, ""},
    {"Utf8",
     "{ Gr\xC3\xB6\xC3\x9F"
     "e }\r\n",
     0, ""},
    {"Emoji", "{ \xF0\x9F\x98\x80 }\r\n", 0, ""},
    {"NoBreakSpace",
     "a\xC2\xA0"
     "b\r\n",
     0, ""},
    {"Utf8Bom", "\xEF\xBB\xBFUnit A;\r\n", 0, ""},
    {"Utf8BomThenInvalidUtf8", "\xEF\xBB\xBF\xE9t\xE9 \x80\r\n", 0, ""},
    {"TwoBoms", "\xEF\xBB\xBF\xEF\xBB\xBFUnit A;\r\n", 0, ""},
    {"Utf16LeWithBom",
     Bytes("\xFF\xFE"
           "a\0\r\0\n\0b\0\r\0\n\0"),
     0, ""},
    {"Utf16BeWithBom", Bytes("\xFE\xFF\0a\0\r\0\n\0b\0\n"), 0, ""},
    {"LineSeparator",
     "a\xE2\x80\xA8"
     "b\r\n",
     0, ""},
    {"ParagraphSeparator",
     "a\xE2\x80\xA9"
     "b\r\n",
     0, ""},
    {"FrameMarks",
     "a\xEF\xB7\x90"
     "b\xEF\xB7\x91"
     "c\r\n",
     0, ""},
    {"ObjectReplacement",
     "a\xEF\xBF\xBC"
     "b\r\n",
     0, ""},
    {"PrivateUseBesideAStandIn", "\xEE\x80\x80\xE2\x80\xA9\xEE\x80\x81\r\n", 0, ""},
    {"ZeroBytes", Bytes("a\0b\r\n"), 0, kReadOnly},
    {"ExecutableHeader",
     Bytes("\x7F"
           "ELF\x02\x01\x01\0\0\0\r\n\r\x0D\x0A\x80\xFF"),
     0, kReadOnly},
    {"Utf32Le", Bytes("\xFF\xFE\0\0a\0\0\0\r\0\0\0\n\0\0\0"), 0, kReadOnly},
    {"Utf16OfOddLength",
     Bytes("\xFF\xFE"
           "a\0b"),
     1, "quorvel-host: Cannot open unit.pas: it starts as UTF-16 but ends in half a character.\n"},
};
INSTANTIATE_TEST_SUITE_P(Files, HostFileKind, testing::ValuesIn(kFileKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Save targets that must stay as they are ---------------------------------------------------

TEST_F(HostFiles, NeverReplacesWhatIsNotARegularFile) {
  ASSERT_EQ(::mkfifo(QFile::encodeName(Path("fifo")).constData(), 0644), 0);
  ASSERT_TRUE(QFile::link(QStringLiteral("fifo"), Path("link")));
  // A device node of our own where the test may make one (as root), else the system's.
  const bool made =
      ::mknod(QFile::encodeName(Path("null")).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  const char* device = made ? "null" : "/dev/null";
  const struct {
    const char* target;
    const char* kind;
    mode_t left;
  } cases[] = {
      {"fifo", "a FIFO", S_IFIFO},
      {"link", "a FIFO", S_IFLNK},
      {device, "a character device", S_IFCHR},
      {"/dev/full", "a character device", S_IFCHR},
  };
  const std::string unit = "Unit A;\r\n";
  for (const auto& c : cases) {
    const FinishedCommand run = Play("save \"" + std::string(c.target) + "\"\n", &unit);
    ASSERT_TRUE(run.finished) << c.target;  // a FIFO opened for writing would block
    EXPECT_EQ(run.status, 2) << c.target;
    EXPECT_EQ(run.err, "line 1: Cannot save " + std::string(c.target) + ": it is " + c.kind +
                           ", not a regular file, and was left as it is.\n");
    if (c.target[0] != '/') {
      EXPECT_EQ(Kind(c.target), c.left) << c.target;
    }
  }
}

// A FIFO without a writer would hold the open forever: refused at once, in batch mode and in the
// editor, which then shows its empty window.
TEST_F(HostFiles, OpeningAFifoIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo(QFile::encodeName(Path("f.pas")).constData(), 0644), 0);
  Write("script.txt", "print editor\n");
  const FinishedCommand batch =
      Run({QStringLiteral("--batch"), QStringLiteral("script.txt"), QStringLiteral("f.pas")});
  ASSERT_TRUE(batch.finished);
  EXPECT_EQ(batch.status, 1);
  EXPECT_EQ(batch.err, "quorvel-host: Cannot open f.pas: it is a FIFO, not a regular file.\n");

  QProcess editor;
  Start(editor, {QStringLiteral("f.pas")},
        Environment({{"QT_QPA_PLATFORM", QStringLiteral("offscreen")}}));
  editor.setReadChannel(QProcess::StandardError);
  // Qt's offscreen platform may say things of its own first.
  const std::string refusal =
      "quorvel-host: Cannot open f.pas: it is a FIFO, not a regular file.\n";
  std::string err;
  while (err.find(refusal) == std::string::npos && editor.waitForReadyRead(90'000)) {
    err += editor.readAllStandardError().toStdString();
  }
  EXPECT_NE(err.find(refusal), std::string::npos) << err;
  editor.kill();
  editor.waitForFinished();
}

// As the window treats them as read-only, a script saves over write-protected files (the unit
// itself too, and as root) only when its line says force; the mode stays.
TEST_F(HostFiles, WriteProtectedFilesAreWrittenOnlyByForce) {
  const struct {
    const char* script;
    mode_t mode;
    int status;
    const char* err;
    const char* unit;  // afterwards
  } cases[] = {
      {"save \"unit.pas\"\n", 0444, 2,
       "line 1: Cannot save unit.pas: it is write-protected; save \"unit.pas\" force writes over "
       "it.\n",
       "Unit A;\r\n"},
      {"save \"unit.pas\"\n", 0, 2,
       "line 1: Cannot save unit.pas: it is write-protected; save \"unit.pas\" force writes over "
       "it.\n",
       "Unit A;\r\n"},
      {"caret end\nverb 2\nsave \"unit.pas\" force\n", 0444, 0, "", "Unit A;\r\n   F : ;\r\n"},
      {"caret end\nverb 2\nsave \"unit.pas\" force\n", 0, 0, "", "Unit A;\r\n   F : ;\r\n"},
  };
  for (const auto& c : cases) {
    if (c.status == 0 && ::geteuid() != 0) continue;  // only root may write over them at all
    Write("unit.pas", "Unit A;\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(Path("unit.pas")).constData(), c.mode), 0);
    Write("script.txt", c.script);
    const FinishedCommand run =
        Run({QStringLiteral("--batch"), QStringLiteral("script.txt"), QStringLiteral("unit.pas")});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, c.status) << c.script << run.err;
    EXPECT_EQ(run.err, c.err) << c.script;
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(Path("unit.pas")).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, c.mode) << c.script;
    // Root reads it whatever its mode; another user checks what it can.
    if (::geteuid() == 0 || c.mode != 0) {
      EXPECT_EQ(Read("unit.pas"), c.unit) << c.script;
    }
    ::chmod(QFile::encodeName(Path("unit.pas")).constData(), 0644);
  }
}

// A save in place killed at any moment leaves the old bytes or the new ones in the file, or the
// old ones in a copy that the next start names; never a mix without a copy.
TEST_F(HostFiles, AKilledSaveInPlaceLeavesTheOldBytesSomewhere) {
  std::string unit = "Unit A;\r\n";
  const std::string line = "{ " + std::string(96, 'x') + " }\r\n";
  while (unit.size() < 24 * 1024 * 1024) unit += line;
  Write("unit.pas", unit);
  ASSERT_EQ(::link(QFile::encodeName(Path("unit.pas")).constData(),
                   QFile::encodeName(Path("other-name.pas")).constData()),
            0);
  Write("script.txt", "caret end\nverb 2\nsave \"unit.pas\"\n");
  QProcess host;
  Start(host, {QStringLiteral("--batch"), QStringLiteral("script.txt"), QStringLiteral("unit.pas")},
        Environment());
  ASSERT_TRUE(host.waitForStarted());
  // Killed as soon as the file's size changes: the moment its new length is reserved.
  const QByteArray name = QFile::encodeName(Path("unit.pas"));
  struct stat status {};
  while (host.state() == QProcess::Running && ::stat(name.constData(), &status) == 0 &&
         static_cast<std::size_t>(status.st_size) == unit.size()) {
    host.waitForFinished(1);
  }
  ::kill(static_cast<pid_t>(host.processId()), SIGKILL);
  host.waitForFinished();

  const std::string now = Read("unit.pas");
  const std::string edited = unit + "   F : ;\r\n";
  QDir recovery(state_.filePath(QStringLiteral("quorvel/recovery")));
  const QStringList copies = recovery.entryList({QStringLiteral("in-place-??????")}, QDir::Files);
  if (now != unit && now != edited) {
    ASSERT_EQ(copies.size(), 1) << "neither the old nor the new bytes, and no copy";
    QFile copy(recovery.filePath(copies.first()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll().toStdString() == unit) << "the copy is not the old bytes";
  }
  for (const QString& copy : copies) {
    Write("script.txt", "");
    const FinishedCommand next = Run({QStringLiteral("--batch"), QStringLiteral("script.txt")});
    EXPECT_EQ(next.err, "quorvel-host: a save of " + Path("unit.pas").toStdString() +
                            " was cut off; what the file held before is in " +
                            recovery.filePath(copy).toStdString() + ".\n");
  }
}

// Batch mode opens the file whose bytes the name holds, not the file whose name is the UTF-8
// of what the name shows.
TEST_F(HostFiles, ANameThatIsNotUtf8OpensItsOwnFile) {
  Write("script.txt", "print editor\n");
  const QByteArray folder = QFile::encodeName(folder_.path());
  for (const auto& [name, text] : {std::pair{"/ghost\xFF.pas", "Unit Ghost;\n"},
                                   std::pair{"/ghost\xEF\xBF\xBD.pas", "Unit Other;\n"}}) {
    std::FILE* file = std::fopen((folder + name).constData(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs(text, file);
    std::fclose(file);
  }
  QProcess host;
  // Through the shell: a QProcess argument is text, which cannot hold the byte 0xFF alone.
  host.setWorkingDirectory(folder_.path());
  host.setProcessEnvironment(Environment());
  host.start(QStringLiteral("/bin/sh"),
             {QStringLiteral("-c"),
              QStringLiteral("exec \"$0\" --batch script.txt \"$(printf 'ghost\\377.pas')\""),
              QStringLiteral(QUORVEL_HOST_PATH)});
  const FinishedCommand run = Finish(host);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Unit Ghost;\n");
}

TEST_F(HostFiles, LinksStayLinks) {
  Write("target.pas", "Unit A;\r\n");
  ASSERT_TRUE(QFile::link(QStringLiteral("target.pas"), Path("symbolic.pas")));
  ASSERT_EQ(::link(QFile::encodeName(Path("target.pas")).constData(),
                   QFile::encodeName(Path("hard.pas")).constData()),
            0);
  Write("script.txt", "caret end\nverb 2\nsave \"symbolic.pas\"\nverb 2\nsave \"hard.pas\"\n");
  const FinishedCommand run =
      Run({QStringLiteral("--batch"), QStringLiteral("script.txt"), QStringLiteral("symbolic.pas")},
          Environment());
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Kind("symbolic.pas"), static_cast<mode_t>(S_IFLNK));
  EXPECT_EQ(Read("target.pas"), "Unit A;\r\n   F : ;\r\n   F : ;\r\n");
  EXPECT_EQ(Read("hard.pas"), "Unit A;\r\n   F : ;\r\n   F : ;\r\n");
}

TEST_F(HostFiles, AZeroByteInThePathWritesNothing) {
  const std::string unit = "Unit A;\r\n";
  const FinishedCommand run = Play(Bytes("save \"a\0b.pas\"\n"), &unit);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "line 1: a zero byte in quoted text is not a character\n");
  EXPECT_FALSE(QFile::exists(Path("a")));
}

TEST_F(HostFiles, OutputThatCannotBeWrittenEndsTheScript) {
  Write("script.txt", "print editor\n");
  Write("unit.pas", "Unit A;\r\n");
  QProcess host;
  host.setStandardOutputFile(QStringLiteral("/dev/full"));
  Start(host, {QStringLiteral("--batch"), QStringLiteral("script.txt"), QStringLiteral("unit.pas")},
        Environment());
  const FinishedCommand run = Finish(host);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "line 1: cannot write the output: No space left on device\n");
}

TEST_F(HostFiles, EndlessInputsStopAtTheBound) {
  Write("script.txt", "print editor\n");
  const struct {
    QStringList arguments;
    const char* err;
  } cases[] = {
      {{QStringLiteral("--batch"), QStringLiteral("script.txt"), QStringLiteral("/dev/zero")},
       "quorvel-host: Cannot open /dev/zero: it is a character device, not a regular file.\n"},
      {{QStringLiteral("--batch"), QStringLiteral("/dev/zero")},
       "quorvel-host: cannot read the script /dev/zero: it is larger than 64 MiB, the most the "
       "editor reads.\n"},
  };
  for (const auto& c : cases) {
    const FinishedCommand run = Run(c.arguments, Environment());
    ASSERT_TRUE(run.finished);
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
  }
}

// Another program changes the unit while the script waits; the save onto it is then refused,
// and the other program's text stays.
TEST_F(HostFiles, ASaveOverAChangeOnDiskIsABadLine) {
  Write("unit.pas", "Unit A;\r\n");
  Write("script.txt", "print editor\npause\nsave \"unit.pas\"\n");
  QProcess host;
  Start(host, {QStringLiteral("--batch"), QStringLiteral("script.txt"), QStringLiteral("unit.pas")},
        Environment());
  std::string out;
  while (out.find("Unit A;") == std::string::npos && host.waitForReadyRead(90'000)) {
    out += host.readAllStandardOutput().toStdString();
  }
  Write("unit.pas", "Unit B;\r\n");
  host.write("\n");
  const FinishedCommand run = Finish(host);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "line 3: Cannot save unit.pas: it changed on disk since it was opened.\n");
  EXPECT_EQ(Read("unit.pas"), "Unit B;\r\n");
}

// Qt's platform plugin would abort; the editor says why and ends with status 1, as --help says.
TEST_F(HostFiles, ADisplayThatDoesNotAnswer) {
  const QString nowhere = QStringLiteral(":99999");
  const QString no_socket = QStringLiteral("wayland-quorvel-none");
  const struct {
    const char* name;
    std::vector<std::pair<const char*, QString>> environment;
    QStringList arguments;
    const char* err;
  } cases[] = {
      {"X", {{"DISPLAY", nowhere}}, {}, "no X server answers at DISPLAY :99999"},
      {"Wayland",
       {{"WAYLAND_DISPLAY", no_socket}},
       {},
       "no Wayland compositor answers at WAYLAND_DISPLAY wayland-quorvel-none"},
      {"Both",
       {{"DISPLAY", nowhere}, {"WAYLAND_DISPLAY", no_socket}},
       {},
       "no X server answers at DISPLAY :99999, and no Wayland compositor answers at "
       "WAYLAND_DISPLAY wayland-quorvel-none"},
      {"XAskedFor",
       {{"DISPLAY", nowhere}, {"QT_QPA_PLATFORM", QStringLiteral("xcb")}},
       {QStringLiteral("--batch"), QStringLiteral("script.txt")},
       "no X server answers at DISPLAY :99999"},
      {"XAskedForByArgument",
       {{"DISPLAY", nowhere}},
       {QStringLiteral("-platform"), QStringLiteral("xcb")},
       "no X server answers at DISPLAY :99999"},
  };
  Write("script.txt", "print editor\n");
  for (const auto& c : cases) {
    const FinishedCommand run = Run(c.arguments, Environment(c.environment));
    ASSERT_TRUE(run.finished) << c.name;
    EXPECT_FALSE(run.crashed) << c.name;
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.err, "quorvel-host cannot reach a display: " + std::string(c.err) + ".\n")
        << c.name;
  }
}

}  // namespace
}  // namespace quorvel
