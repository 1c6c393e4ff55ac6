// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "host/editor/edit_window.h"
#include "tests/client/loaded_module.h"
#include "tests/property_dialog.h"

namespace quorvel {
namespace {

// Reads the system clipboard's text, where each paste verb leaves its text whether or not an
// editor takes it.
QString ClipboardText() {
  return QGuiApplication::clipboard()->text();
}

// Runs nm on the module's file and keeps the last space-separated field of each output line, the
// symbol's name, so "0000000000001234 T WEP" yields "WEP". If nm cannot be started, the set comes
// back empty and the exact comparison below fails.
std::set<std::string> ExportedSymbols() {
  std::set<std::string> symbols;
  FILE* nm = popen("nm -D --defined-only " QUORVEL_MODULE_PATH, "r");
  if (nm == nullptr) return symbols;
  char line[512];
  while (std::fgets(line, sizeof line, nm) != nullptr) {
    std::string text(line);
    // Strips the line end; a line made only of line-end characters becomes empty, since npos plus
    // one wraps to zero.
    text.erase(text.find_last_not_of("\r\n") + 1);
    // A line without a space is kept whole, again because npos plus one is zero.
    symbols.insert(text.substr(text.rfind(' ') + 1));
  }
  pclose(nm);
  return symbols;
}

// The module must define these two dynamic symbols and no others.
TEST(ModuleExports, ExactlyTheTwoEntries) {
  EXPECT_EQ(ExportedSymbols(), (std::set<std::string>{"INITVCS0011", "WEP"}));
}

class Module : public testing::Test {
 protected:
  void SetUp() override {
    // The sentinel lets a test tell a verb that wrote nothing from one that replaced the
    // clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("sentinel"));
    // The editor starts as "unit" with the caret at its end, so pasted text shows up after it.
    window_.Editor()->setPlainText(QStringLiteral("unit"));
    window_.Editor()->moveCursor(QTextCursor::End);
    window_.show();
  }

  // The editor text, with the caret marked "|".
  QString EditorWithCaret() const {
    QString text = window_.Editor()->toPlainText();
    return text.insert(window_.Editor()->textCursor().position(), QLatin1Char('|'));
  }

  // Members are built in declaration order and destroyed in reverse, so the module is loaded
  // before the window exists and the window is gone before the module is unloaded.
  LoadedModule module_;
  TEditWindow window_;
};

// Calls every slot by position. Indices outside 0 to 4, including both int16 extremes, give the
// caption "Unknown", and every index, even 99, has flags 1.
TEST_F(Module, AnswersEverySlotByPosition) {
  ClientSlots client(module_.NewClient());
  EXPECT_EQ(client.BaseQuery(), 0);
  EXPECT_EQ(client.IdentityText(), "Dovrik.Extensions");
  EXPECT_EQ(client.MenuText(), "E&xtensions");
  EXPECT_EQ(client.VerbTotal(), 5);
  const struct {
    std::int16_t index;
    const char* caption;
  } verbs[] = {{0, "Set Properties..."}, {1, "Paste Published"}, {2, "Paste Private"},
               {3, "Paste Protected"},   {4, "Paste Method(s)"}, {5, "Unknown"},
               {-1, "Unknown"},          {32767, "Unknown"},     {-32768, "Unknown"}};
  for (const auto& verb : verbs) {
    EXPECT_EQ(client.VerbText(verb.index), verb.caption) << verb.index;
    EXPECT_EQ(client.VerbFlags(verb.index), 1) << verb.index;
  }
  EXPECT_EQ(client.VerbFlags(99), 1);
  // HostNotice returns nothing; it only has to return.
  client.HostNotice();
  client.Dispose();
}

// The clipboard holds CR LF and the editor shows LF. The caret ends after the pasted text, so the
// second paste lands after the first.
TEST_F(Module, DeclarationVerbsPasteTheInitialDescriptionAtTheCaret) {
  ClientSlots client(module_.NewClient());
  client.RunVerb(1);
  EXPECT_EQ(ClipboardText(), QStringLiteral("   Property  :  Read F Write F;\r\n"));
  EXPECT_EQ(EditorWithCaret(), QStringLiteral("unit   Property  :  Read F Write F;\n|"));

  client.RunVerb(2);
  EXPECT_EQ(ClipboardText(), QStringLiteral("   F : ;\r\n"));
  EXPECT_EQ(EditorWithCaret(), QStringLiteral("unit   Property  :  Read F Write F;\n   F : ;\n|"));
  client.Dispose();
}

TEST_F(Module, VerbsWithoutTextLeaveClipboardAndEditorUntouched) {
  ClientSlots client(module_.NewClient());
  // With the initial description, verbs 3 and 4 have no text, and 5, -1 and 32767 are not verbs;
  // none of them touches the clipboard or the editor.
  for (const std::int16_t index : {5, -1, 32767, 3, 4}) {
    client.RunVerb(index);
    EXPECT_EQ(ClipboardText(), QStringLiteral("sentinel")) << index;
    EXPECT_EQ(EditorWithCaret(), QStringLiteral("unit|")) << index;
  }
  client.Dispose();
}

// The host hears nothing back, so the user is told on standard error, one line per verb. The
// editor's window is gone before the later verbs: it must not be pasted into.
TEST(ModuleWithoutEditor, AVerbThatPastesNothingSaysSoOnStandardError) {
  LoadedModule module;
  ClientSlots client(module.NewClient());
  auto window = std::make_unique<TEditWindow>();
  window->show();
  testing::internal::CaptureStderr();
  // While the window is open, a paste is silent on standard error and reaches the editor.
  client.RunVerb(2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(window->Editor()->toPlainText(), QStringLiteral("   F : ;\n"));

  window.reset();
  testing::internal::CaptureStderr();
  client.RunVerb(2);
  client.RunVerb(4);  // no text: nothing to say
  client.RunVerb(1);
  // Messages come in the order the verbs ran, and verb 4 adds none.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "quorvel: Paste Private: nothing was pasted: no editor window is open; the text is "
            "on the clipboard.\n"
            "quorvel: Paste Published: nothing was pasted: no editor window is open; the text is "
            "on the clipboard.\n");
  // The clipboard holds the text of the last verb run, verb 1.
  EXPECT_EQ(ClipboardText(), QStringLiteral("   Property  :  Read F Write F;\r\n"));
  client.Dispose();
}

TEST_F(Module, ClientsAreIndependentAndShareTheModuleState) {
  TIVCSClient* first = module_.NewClient();
  TIVCSClient* second = module_.NewClient();
  EXPECT_NE(first, second);
  // Disposing one client leaves the other usable, and the second still pastes the description the
  // module holds.
  ClientSlots(first).Dispose();
  ClientSlots(second).RunVerb(2);
  EXPECT_EQ(ClipboardText(), QStringLiteral("   F : ;\r\n"));
  ClientSlots(second).Dispose();
}

// Verb 0 shows the module's dialog modally; whatever is typed there is what the paste verbs
// read, however the dialog was closed.
TEST_F(Module, TheDialogOfVerbZeroIsTheDescriptionThePasteVerbsRead) {
  ClientSlots client(module_.NewClient());
  // RunVerb(0) blocks until the modal dialog closes, so a zero-time timer is what runs the
  // dialog's checks inside its event loop. An ASSERT here only leaves the lambda.
  QTimer::singleShot(0, [] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->metaObject()->className(), "TQuorvel");
    EXPECT_TRUE(Describe(*dialog, GaugeColor(/*read=*/false, /*write=*/true)));
    dialog->close();  // the window's own close control, not OK
  });
  client.RunVerb(0);
  // Verb 0 itself writes neither the clipboard nor the editor.
  EXPECT_EQ(ClipboardText(), QStringLiteral("sentinel"));
  EXPECT_EQ(EditorWithCaret(), QStringLiteral("unit|"));

  client.RunVerb(2);
  EXPECT_EQ(ClipboardText(), QStringLiteral("   FColor : TColor;\r\n"));
  client.RunVerb(1);
  EXPECT_EQ(ClipboardText(),
            QStringLiteral("   Property Color : TColor Read FColor Write SetColor;\r\n"));
  EXPECT_EQ(EditorWithCaret(),
            QStringLiteral("unit   FColor : TColor;\n   Property Color : TColor Read FColor Write "
                           "SetColor;\n|"));
  // With a write method asked for, Paste Protected now has text: the setter's declaration.
  client.RunVerb(3);
  EXPECT_EQ(ClipboardText(), QStringLiteral("   Procedure SetColor(AColor : TColor);\r\n"));
  client.Dispose();
}

// The first block calls Exit itself and then unloads without calling it again. The second leaves
// Exit to the module.
TEST(ModuleLifetime, UnloadsCleanlyWithAndWithoutExit) {
  {
    LoadedModule module;
    module.NewClient()->Dispose();
    EXPECT_EQ(module.Exit(), 1);
    module.Unload(/*call_exit=*/false);
  }
  {
    LoadedModule module;
    module.NewClient()->Dispose();
    module.Unload(/*call_exit=*/false);  // the module runs its exit chain itself
  }
  EXPECT_NE(QApplication::instance(), nullptr);  // the host's application object stays
}

}  // namespace
}  // namespace quorvel
