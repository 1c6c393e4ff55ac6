#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>

#include "loaded_module.h"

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
