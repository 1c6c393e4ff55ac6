// SPDX-License-Identifier: MIT
// quorvel-host as a user starts it: a separate process, its output read back whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <string>

#include "sdk/version.h"
#include "tests/demo_unit.h"
#include "tests/host/host_program.h"

namespace quorvel {
namespace {

class HostProcess : public HostProgram {
 protected:
  ino_t Inode(const char* name) const {
    struct stat status {};
    return ::stat(QFile::encodeName(Path(name)).constData(), &status) == 0 ? status.st_ino : 0;
  }
};

// --- Scripts that run to the end --------------------------------------------------------------

struct ScriptCase {
  const char* name;
  const char* unit;  // null: a new document
  const char* script;
  const char* out;
};

class HostScript : public HostProcess, public testing::WithParamInterface<ScriptCase> {};

TEST_P(HostScript, PrintsExactlyWhatTheEditorAndClipboardHold) {
  const ScriptCase& c = GetParam();
  const FinishedCommand run = Play(c.script, c.unit);
  ASSERT_TRUE(run.finished);
  EXPECT_FALSE(run.crashed);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, c.out);
}

const ScriptCase kScripts[] = {
    // The user types a description, checks Write Method, presses OK and pastes each verb in
    // its section.
    {"ExampleRequest",
     "Type\r\nTGauge = Class(TGraphicControl)\r\nPrivate\r\nProtected\r\nPublished\r\nEnd;\r\n"
     "\r\nImplementation\r\n\r\nEnd.\r\n",
     "verb 0\n"
     "set ClassName \"TGauge\"\n"
     "set PropertyName \"Color\"\n"
     "set DataType \"TColor\"\n"
     "check WriteMethod\n"
     "verb 0\n"
     "caret after \"Private\\n\"\n"
     "verb 2\n"
     "print clipboard\n"
     "caret after \"Protected\\n\"\n"
     "verb 3\n"
     "print clipboard\n"
     "caret after \"Published\\n\"\n"
     "verb 1\n"
     "print clipboard\n"
     "caret after \"Implementation\\n\"\n"
     "verb 4\n"
     "print clipboard\n"
     "print editor\n",
     "   FColor : TColor;\r\n"
     "   Procedure SetColor(AColor : TColor);\r\n"
     "   Property Color : TColor Read FColor Write SetColor;\r\n"
     "\r\nProcedure TGauge.SetColor(AColor : TColor);\r\nBegin\r\n   If AColor <> FColor Then\r\n"
     "      Begin\r\n         FColor := AColor;\r\n      End;\r\nEnd;\r\n"
     "Type\r\n"
     "TGauge = Class(TGraphicControl)\r\n"
     "Private\r\n"
     "   FColor : TColor;\r\n"
     "Protected\r\n"
     "   Procedure SetColor(AColor : TColor);\r\n"
     "Published\r\n"
     "   Property Color : TColor Read FColor Write SetColor;\r\n"
     "End;\r\n"
     "\r\n"
     "Implementation\r\n"
     "\r\n"
     "Procedure TGauge.SetColor(AColor : TColor);\r\n"
     "Begin\r\n"
     "   If AColor <> FColor Then\r\n"
     "      Begin\r\n"
     "         FColor := AColor;\r\n"
     "      End;\r\n"
     "End;\r\n"
     "\r\n"
     "End.\r\n"},
    // Every input reaches the dialog and persists when it is reopened; clearing one counts.
    {"EveryInput", nullptr,
     "set ClassName \"TGrid\"\n"
     "set PropertyName \"Cells\"\n"
     "set DataType \"String\"\n"
     "set ArrayIndex \"ACol, ARow : Integer\"\n"
     "set Default \"''\"\n"
     "set Index \"3\"\n"
     "check ReadMethod\n"
     "check WriteMethod\n"
     "verb 0\n"
     "verb 0\n"
     "verb 1\n"
     "verb 2\n"
     "set Index \"\"\n"
     "verb 3\n"
     "verb 4\n"
     "print editor\n",
     "   Property Cells[ACol, ARow : Integer] : String Index 3 Read GetCells Write SetCells "
     "Default '';\r\n"
     "   FCells : String;\r\n"
     "   Function GetCells(ACol, ARow : Integer) : String;\r\n"
     "   Procedure SetCells(ACol, ARow : Integer; ACells : String);\r\n"
     "\r\n"
     "Function TGrid.GetCells(ACol, ARow : Integer) : String;\r\n"
     "Begin\r\n"
     "   GetCells := FCells;\r\n"
     "End;\r\n"
     "\r\n"
     "Procedure TGrid.SetCells(ACol, ARow : Integer; ACells : String);\r\n"
     "Begin\r\n"
     "   If ACells <> FCells Then\r\n"
     "      Begin\r\n"
     "         FCells := ACells;\r\n"
     "      End;\r\n"
     "End;\r\n"},
    // A new document has CR LF line ends; the dialog starts empty.
    {"NewDocumentAndEmptyDescription", nullptr, "verb 1\nverb 2\nprint editor\n",
     "   Property  :  Read F Write F;\r\n   F : ;\r\n"},
    {"BoxesCanBeCleared", nullptr,
     "set PropertyName \"Width\"\nset DataType \"Integer\"\ncheck ReadMethod\n"
     "uncheck ReadMethod\nverb 3\nverb 1\nprint editor\n",
     "   Property Width : Integer Read FWidth Write FWidth;\r\n"},
    {"CaretStartAndEnd", "A\r\nB\r\n",
     "caret end\nverb 2\ncaret start\nverb 2\ncaret after \"B\"\nverb 2\nprint editor\n",
     "   F : ;\r\nA\r\nB   F : ;\r\n\r\n   F : ;\r\n"},
    // Escapes and code page 1252 characters reach the dialog; the output is UTF-8.
    {"EscapesAndCodePage", nullptr,
     "set PropertyName \"Caf\\xE9\"\n"
     "set DataType \"\\\"A\\\\B\\\"\\t\"\n"
     "set Default \"\\x80 # not a comment\" # a comment\n"
     "verb 1\n"
     "print clipboard\n",
     "   Property Caf\xC3\xA9 : \"A\\B\"\t Read FCaf\xC3\xA9 Write FCaf\xC3\xA9 "
     "Default \xE2\x82\xAC # not a comment;\r\n"},
    {"CommentsBlankLinesAndCrLfScript", "Unit A;\n",
     "# A script written on another system\r\n\r\n   \r\nprint editor # the unit\r\n", "Unit A;\n"},
    {"Utf8UnitPrintedAsUtf8",
     "{ Gr\xC3\xB6\xC3\x9F"
     "e }\n",
     "print editor\n",
     "{ Gr\xC3\xB6\xC3\x9F"
     "e }\n"},
    {"CodePageUnitPrintedAsUtf8", "{ caf\xE9 }\r\n", "print editor\n", "{ caf\xC3\xA9 }\r\n"},
    // Saved "to" standard output, the unit's own bytes go there.
    {"SavedToStandardOutput", "{ caf\xE9 }\r\n", "verb 2\nsave \"/dev/stdout\"\n",
     "   F : ;\r\n{ caf\xE9 }\r\n"},
};
INSTANTIATE_TEST_SUITE_P(Scripts, HostScript, testing::ValuesIn(kScripts),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The bundled demo -------------------------------------------------------------------------

TEST_F(HostProcess, DemoScriptFinishesTheExampleUnitAndItCompiles) {
  const FinishedCommand run =
      Run({QStringLiteral("--batch"), QStringLiteral(QUORVEL_SOURCE_DIR "/examples/demo.script"),
           QStringLiteral(QUORVEL_SOURCE_DIR "/examples/gauges.pas")});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.out, kDemoUnit);
  // Batch mode edits without keeping recovery files.
  EXPECT_TRUE(QDir(state_.path()).isEmpty());

  const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
  ASSERT_FALSE(fpc.isEmpty()) << "Free Pascal (fpc, Debian package fp-compiler) is missing; "
                                 "scripts/install-deps.sh installs it";
  Write("gauges.pas", run.out);
  QProcess compiler;
  compiler.setWorkingDirectory(folder_.path());
  compiler.setProcessChannelMode(QProcess::MergedChannels);
  compiler.start(
      fpc, {QStringLiteral("-Mdelphi"), QStringLiteral("-vew"), QStringLiteral("gauges.pas")});
  ASSERT_TRUE(compiler.waitForFinished(90'000));
  EXPECT_EQ(compiler.exitCode(), 0) << compiler.readAll().toStdString();
}

// As under cron, ssh or a bare container: no runtime folder from the session. The program makes
// its own for the run, so standard error holds nothing but its own lines (here none), and leaves
// no folder behind.
TEST_F(HostProcess, BatchModeWithoutARuntimeFolderSaysNothingOfIt) {
  QProcessEnvironment environment = Environment({{"TMPDIR", folder_.path()}});
  environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  const FinishedCommand run =
      Run({QStringLiteral("--batch"), QStringLiteral(QUORVEL_SOURCE_DIR "/examples/demo.script"),
           QStringLiteral(QUORVEL_SOURCE_DIR "/examples/gauges.pas")},
          environment);
  EXPECT_TRUE(run.Succeeded()) << run.err;
  EXPECT_EQ(run.out, kDemoUnit);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(QDir(folder_.path()).entryList({QStringLiteral("quorvel-runtime-*")}, QDir::AllEntries),
            QStringList());
}

// Without a display: the version is printed as it is everywhere else, from the one project version.
TEST_F(HostProcess, PrintsItsVersion) {
  const FinishedCommand run = Run({QStringLiteral("--version")});
  EXPECT_TRUE(run.Succeeded()) << run.err;
  EXPECT_EQ(run.out, "quorvel-host " QUORVEL_VERSION "\n");
  EXPECT_EQ(run.err, "");
}

// A long session: 10,000 paste verbs, each through the clipboard into the editor. In the
// sanitized build LeakSanitizer checks the host at exit, so a leak per verb fails the run.
TEST_F(HostProcess, TenThousandPasteVerbsInOneSession) {
  std::string script =
      "set ClassName \"TGauge\"\nset PropertyName \"Color\"\nset DataType \"TColor\"\n"
      "check ReadMethod\ncheck WriteMethod\n";
  for (int verb = 0; verb < 10'000; ++verb) script += "verb " + std::to_string(1 + verb % 4) + "\n";
  script += "print clipboard\n";

  const FinishedCommand run = Play(script);

  ASSERT_TRUE(run.finished);
  EXPECT_FALSE(run.crashed);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "\r\nFunction TGauge.GetColor : TColor;\r\nBegin\r\n   GetColor := FColor;\r\nEnd;\r\n"
            "\r\nProcedure TGauge.SetColor(AColor : TColor);\r\nBegin\r\n"
            "   If AColor <> FColor Then\r\n      Begin\r\n         FColor := AColor;\r\n"
            "      End;\r\nEnd;\r\n");
}

// --- Line ends kept through a paste and a save ------------------------------------------------

struct LineEndCase {
  const char* name;
  const char* unit;
  const char* saved;
};

class HostLineEnds : public HostProcess, public testing::WithParamInterface<LineEndCase> {};

TEST_P(HostLineEnds, SurviveAPasteAndASave) {
  const LineEndCase& c = GetParam();
  const FinishedCommand run = Play(
      "set PropertyName \"Size\"\nset DataType \"Integer\"\ncheck ReadMethod\n"
      "caret after \"Private\\n\"\nverb 2\ncaret end\nverb 4\nsave \"saved.pas\"\n",
      c.unit);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Read("saved.pas"), c.saved);
}

const LineEndCase kLineEnds[] = {
    {"Lf", "Unit A;\nPrivate\nEnd.\n",
     "Unit A;\nPrivate\n   FSize : Integer;\nEnd.\n\nFunction .GetSize : Integer;\nBegin\n"
     "   GetSize := FSize;\nEnd;\n"},
    {"CrLf", "Unit A;\r\nPrivate\r\nEnd.\r\n",
     "Unit A;\r\nPrivate\r\n   FSize : Integer;\r\nEnd.\r\n\r\nFunction .GetSize : Integer;\r\n"
     "Begin\r\n   GetSize := FSize;\r\nEnd;\r\n"},
    {"Cr", "Unit A;\rPrivate\rEnd.\r",
     "Unit A;\rPrivate\r   FSize : Integer;\rEnd.\r\rFunction .GetSize : Integer;\rBegin\r"
     "   GetSize := FSize;\rEnd;\r"},
    {"CodePage1252StaysCodePage1252", "{ \xE9 }\nPrivate\n",
     "{ \xE9 }\nPrivate\n   FSize : Integer;\n\nFunction .GetSize : Integer;\nBegin\n"
     "   GetSize := FSize;\nEnd;\n"},
};
INSTANTIATE_TEST_SUITE_P(Files, HostLineEnds, testing::ValuesIn(kLineEnds),
                         [](const auto& info) { return std::string(info.param.name); });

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
