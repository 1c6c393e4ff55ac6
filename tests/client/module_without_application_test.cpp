// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <cstdlib>
#include <memory>

#include "tests/client/loaded_module.h"

namespace quorvel {
namespace {

// No Qt application object exists before the module is loaded: the module creates its own,
// and without an editor window a paste verb still puts its text on the clipboard.
TEST(ModuleWithoutApplication, BringsItsOwnApplicationObject) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  for (const bool call_exit : {true, false}) {
    LoadedModule module;
    EXPECT_NE(QCoreApplication::instance(), nullptr);
    ClientSlots client(module.NewClient());
    client.RunVerb(2);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("   F : ;\r\n"));
    client.Dispose();
    module.Unload(call_exit);
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
  }
}

}  // namespace

namespace {

// A host that destroys its Qt application object and then exits with the module still loaded,
// or calls WEP only after that: the module's exit chain must not take the process down.
void LoadThenDestroyTheApplication(bool call_exit) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "host";
  char* argv[] = {name, nullptr};
  auto application = std::make_unique<QApplication>(argc, argv);
  AddinLibrary module(QStringLiteral(QUORVEL_MODULE_PATH));
  if (!module.Loaded()) std::_Exit(3);
  module.NewClient(nullptr)->Dispose();
  application.reset();
  if (call_exit) module.Exit();
  // The library stays loaded (exit destroys no local), and the module's own exit code runs with
  // the other static destructors.
  std::exit(0);
}

TEST(ModuleAfterTheApplicationIsGone, ExitsCleanly) {
  testing::GTEST_FLAG(death_test_style) = "threadsafe";
  EXPECT_EXIT(LoadThenDestroyTheApplication(false), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(LoadThenDestroyTheApplication(true), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quorvel
