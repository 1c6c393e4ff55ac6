// SPDX-License-Identifier: MIT
// quorvel-host as a user starts it, where things go wrong: bad lines, verbs whose text cannot
// land, standard streams closed at the start, and starts with nothing to play.
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "tests/host/host_process_fixture.h"

namespace quorvel {
namespace {

// --- Bad lines: status 2, the line's number and what is wrong --------------------------------

struct BadLineCase {
  const char* name;
  const char* script;
  const char* out;  // what the lines before the bad one printed
  const char* err;
};

class HostBadLine : public HostProcess, public testing::WithParamInterface<BadLineCase> {};

TEST_P(HostBadLine, StopsTheScriptWithStatus2) {
  const BadLineCase& c = GetParam();
  const FinishedCommand run = Play(c.script);
  ASSERT_TRUE(run.finished);
  EXPECT_FALSE(run.crashed);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
}

const BadLineCase kBadLines[] = {
    {"UnknownCommand", "verb 2\nprint clipboard\npaste 2\nprint editor\n", "   F : ;\r\n",
     "line 3: unknown command \"paste\"\n"},
    {"UnknownField", "# fields\nset Colour \"clRed\"\n", "",
     "line 2: unknown field \"Colour\" (the edits are ClassName, PropertyName, DataType, "
     "ArrayIndex, Default and Index)\n"},
    {"UnknownBox", "check Read\n", "",
     "line 1: unknown box \"Read\" (the boxes are ReadMethod and WriteMethod)\n"},
    {"BadEscape", "set ClassName \"TGauge\"\n\nset Default \"\\d\"\n", "",
     "line 3: bad escape \\d (known: \\\" \\\\ \\r \\n \\t \\xHH)\n"},
    {"BadHexEscape", "set Default \"\\xZZ\"\n", "",
     "line 1: bad escape \\x: two hexadecimal digits must follow \\x\n"},
    {"MissingOpeningQuote", "set ClassName TGauge\n", "",
     "line 1: missing opening quote before TGauge\n"},
    {"MissingClosingQuote", "verb 1\nset ClassName \"TGauge\n", "",
     "line 2: missing closing quote\n"},
    {"CaretTextAbsent", "verb 2\nprint editor\ncaret after \"Published\\n\"\nprint editor\n",
     "   F : ;\r\n", "line 3: caret text \"Published\\n\" is not in the editor\n"},
    {"VerbOutOfRange", "verb 65536\n", "",
     "line 1: verb number 65536 is out of range "
     "(-32768 to 32767)\n"},
    {"VerbPastTheLast", "verb 2\nprint clipboard\nverb 5\nprint editor\n", "   F : ;\r\n",
     "line 3: the add-in has no verb 5 (its verbs are 0 to 4)\n"},
    {"VerbBelowZero", "verb -1\n", "",
     "line 1: the add-in has no verb -1 (its verbs are 0 to 4)\n"},
    {"VerbLowest", "verb -32768\n", "",
     "line 1: the add-in has no verb -32768 (its verbs are 0 to 4)\n"},
    // What a message quotes is cut and escaped: one readable line, whatever the script held.
    {"LongCaretTextIsCut",
     "caret after \"0123456789012345678901234567890123456789012345678901234567890123456789\"\n", "",
     "line 1: caret text \"012345678901234567890123456789012345678901234567890123456789\"... "
     "(70 characters) is not in the editor\n"},
    {"LongCommandIsCut",
     "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n", "",
     "line 1: unknown command \"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\"... "
     "(80 characters)\n"},
    {"ControlCharactersInAName", "save \"no\\nsuch\x1B[2J/unit.pas\"\n", "",
     "line 1: Cannot save no\\nsuch\\x1b[2J/unit.pas: No such file or directory.\n"},
    {"SaveOnProc", "save \"/proc/version\"\n", "",
     "line 1: Cannot save /proc/version: /proc shows the kernel's state and holds no files.\n"},
    {"SaveOnStandardInput", "save \"/dev/stdin\"\n", "",
     "line 1: Cannot save /dev/stdin: it names standard input of this program, not a file.\n"},
    {"TextTheDialogRefuses", "set PropertyName \"Color\"\nset DataType \"\xD0\xA6\xD0\xB2\"\n", "",
     "line 2: the DataType edit refuses \"\xD0\xA6\xD0\xB2\": the add-in's text holds only "
     "characters of code page 1252\n"},
    {"NotUtf8", "print editor\nset Default \"\xE9\"\n", "", "line 2: the line is not UTF-8 text\n"},
    {"SaveFails", "save \"no/such/folder/unit.pas\"\n", "",
     "line 1: Cannot save no/such/folder/unit.pas: No such file or directory.\n"},
};
INSTANTIATE_TEST_SUITE_P(Scripts, HostBadLine, testing::ValuesIn(kBadLines),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Verbs whose text cannot land ------------------------------------------------------------

// A unit holding NUL bytes opens read-only: a paste verb there fails its line, and the script
// stops before it saves a unit without the paste.
TEST_F(HostProcess, PasteIntoAReadOnlyUnitFailsTheLine) {
  const std::string unit("Unit A;\0\r\n", 10);
  const FinishedCommand run =
      Play("set PropertyName \"Color\"\nverb 2\nsave \"saved.pas\"\n", &unit);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "quorvel-host: unit.pas holds NUL bytes, as a binary file does: it is open read-only.\n"
            "line 2: Paste Private: nothing was pasted: unit.pas is open read-only\n");
  EXPECT_EQ(Read("saved.pas"), "(no file)");
}

// --- Standard streams closed at the start -----------------------------------------------------

struct ClosedStreamCase {
  const char* name;
  const char* redirection;  // for the shell that starts the host
  const char* script;
  int status;
  const char* err;
};

class HostClosedStream : public HostProcess,
                         public testing::WithParamInterface<ClosedStreamCase> {};

// Qt's own descriptors must not take the closed numbers: pause would wait on one of them for
// ever, and print would write into one.
TEST_P(HostClosedStream, IsNeitherReadNorWrittenThroughAnotherDescriptor) {
  const ClosedStreamCase& c = GetParam();
  Write("script.txt", c.script);
  Write("unit.pas", "Unit A;\n");
  const FinishedCommand run =
      RunShell(QStringLiteral("exec \"$0\" --batch script.txt unit.pas %1").arg(c.redirection));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.err, c.err);
}

const ClosedStreamCase kClosedStreams[] = {
    {"InputReadsAsEmpty", "<&-", "pause\nsave \"saved.pas\"\n", 0, ""},
    {"OutputCannotBeWritten", ">&-", "print editor\n", 2,
     "line 1: cannot write the output: standard output was closed at the start\n"},
    {"ErrorGoesNowhere", "2>&-", "verb 9\n", 2, ""},
};
INSTANTIATE_TEST_SUITE_P(Streams, HostClosedStream, testing::ValuesIn(kClosedStreams),
                         [](const auto& info) { return std::string(info.param.name); });

// Saved to /dev/stdout when the shell sent the output to a file: the bytes go into that file
// through the descriptor, which stays the same file; nothing is renamed over it.
TEST_F(HostProcess, SaveToStandardOutputWritesThroughTheDescriptor) {
  Write("script.txt", "print editor\nsave \"/dev/stdout\"\n");
  Write("unit.pas", "Unit A;\r\n");
  Write("out.txt", "");
  const ino_t before = Inode("out.txt");
  const FinishedCommand run =
      RunShell(QStringLiteral("exec \"$0\" --batch script.txt unit.pas >out.txt"));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Read("out.txt"), "Unit A;\r\nUnit A;\r\n");
  EXPECT_EQ(Inode("out.txt"), before) << "renamed over";
}

// A text far longer than the add-in's 255 characters: the verbs write what they write for its
// first 255, and a refused character far into it is still refused.
TEST_F(HostProcess, ALongTextCountsForItsHeadAndIsCheckedWhole) {
  const std::string head(255, 'P');
  const std::string tail(5000, 'q');
  const auto script = [](const std::string& name) {
    return "set PropertyName \"" + name + "\"\nset DataType \"TColor\"\nverb 2\nprint clipboard\n";
  };
  const FinishedCommand short_run = Play(script(head));
  const FinishedCommand long_run = Play(script(head + tail));
  ASSERT_TRUE(long_run.finished);
  EXPECT_EQ(long_run.status, 0) << long_run.err;
  EXPECT_EQ(long_run.out, short_run.out);
  EXPECT_NE(long_run.out.find(head.substr(0, 200)), std::string::npos);  // the piece is cut at 255

  const std::string refused = head + tail + "\xD0\xA6";
  const FinishedCommand bad = Play("set PropertyName \"" + refused + "\"\n");
  ASSERT_TRUE(bad.finished);
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "line 1: the PropertyName edit refuses \"" + head.substr(0, 60) +
                         "\"... (5256 characters): the add-in's text holds only characters of "
                         "code page 1252\n");
}

// --- Nothing to play with: status 1 and a clear message, no crash ----------------------------

struct StartCase {
  const char* name;
  QStringList arguments;
  const char* err;
};

class HostStart : public HostProcess, public testing::WithParamInterface<StartCase> {};

TEST_P(HostStart, FailsWithAClearMessage) {
  const StartCase& c = GetParam();
  Write("script.txt", "print editor\n");
  const FinishedCommand run = Run(c.arguments);
  ASSERT_TRUE(run.finished);
  EXPECT_FALSE(run.crashed);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, c.err);
}

const QString kBatch = QStringLiteral("--batch");
const QString kScript = QStringLiteral("script.txt");
const QString kAddin = QStringLiteral("--addin");

const StartCase kStarts[] = {
    {"MissingAddin",
     {kBatch, kScript, kAddin, QStringLiteral("/nonexistent/libquorvel.so")},
     "quorvel-host: The add-in /nonexistent/libquorvel.so does not exist.\n"},
    {"LibraryWithoutEntry",
     {kBatch, kScript, kAddin, QStringLiteral(QUORVEL_ADDIN_WITHOUT_ENTRY)},
     "quorvel-host: " QUORVEL_ADDIN_WITHOUT_ENTRY " is not an add-in: it has no entry "
     "INITVCS0011.\n"},
    {"NotALibrary",
     {kBatch, kScript, kAddin, QStringLiteral(QUORVEL_SOURCE_DIR "/examples/gauges.pas")},
     "quorvel-host: The add-in " QUORVEL_SOURCE_DIR
     "/examples/gauges.pas could not be loaded: " QUORVEL_SOURCE_DIR
     "/examples/gauges.pas: invalid ELF header.\n"},
    {"MissingScript",
     {kBatch, QStringLiteral("none.txt")},
     "quorvel-host: cannot read the script none.txt: there is no such file.\n"},
    {"MissingUnit",
     {kBatch, kScript, QStringLiteral("missing.pas")},
     "quorvel-host: Cannot open missing.pas: there is no such file.\n"},
    {"UnitIsAFolder",
     {kBatch, kScript, QStringLiteral(".")},
     "quorvel-host: Cannot open .: it is a folder, not a file.\n"},
    {"LineNotANumber",
     {kBatch, kScript, QStringLiteral("--line"), QStringLiteral("x")},
     "quorvel-host: --line needs a line number, 1 or more (see --help)\n"},
    {"LineInBatchMode",
     {kBatch, kScript, QStringLiteral("--line"), QStringLiteral("3")},
     "quorvel-host: --line is for the editor; a script places the caret itself\n"},
    {"TwoUnits",
     {kBatch, kScript, QStringLiteral("a.pas"), QStringLiteral("b.pas")},
     "quorvel-host: give at most one FILE (see --help)\n"},
    // A mistyped option is said first, display or not.
    {"UnknownOptionWithoutDisplay",
     {QStringLiteral("--bogus")},
     "quorvel-host: Unknown option 'bogus'. (see --help)\n"},
    {"EditorWithoutDisplay",
     {},
     "quorvel-host needs a display: neither DISPLAY nor WAYLAND_DISPLAY is set.\n"
     "Without one, play a script instead: quorvel-host --batch SCRIPT [FILE]\n"},
};
INSTANTIATE_TEST_SUITE_P(Arguments, HostStart, testing::ValuesIn(kStarts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel
