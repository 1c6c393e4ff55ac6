// SPDX-License-Identifier: MIT
// quorvel-host as a user starts it: a separate process, its output read back whole. Scripts that
// run to the end.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <string>

#include "sdk/version.h"
#include "tests/demo_unit.h"
#include "tests/host/host_process_fixture.h"

namespace quorvel {
namespace {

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

}  // namespace
}  // namespace quorvel
