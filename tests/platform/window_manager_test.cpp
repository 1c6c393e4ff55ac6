// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <cstring>
#include <memory>

#include "host/editor/edit_window.h"
#include "platform/platform.h"

namespace quorvel {
namespace {

std::unique_ptr<QWidget> WindowOfClass(const char* window_class, const char* title = "") {
  auto window = std::make_unique<QWidget>();
  window->setProperty(kWindowClassProperty, QByteArray(window_class));
  window->setWindowTitle(QString::fromLatin1(title));
  return window;
}

TEST(WindowManager, GetClassNameCutsTo31CharactersAndAZero) {
  auto window = WindowOfClass("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij");
  char buffer[32];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(GetClassName(window.get(), buffer, sizeof buffer), 31);
  EXPECT_STREQ(buffer, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");

  TEditWindow editor_window;  // no property: the meta-object's class name
  EXPECT_EQ(GetClassName(&editor_window, buffer, sizeof buffer), 11);
  EXPECT_STREQ(buffer, "TEditWindow");
  EXPECT_EQ(GetClassName(nullptr, buffer, sizeof buffer), 0);
}

// Direct children in the order they were made; non-widget children and owned windows (a dialog
// parented to the window) are not children at this level.
TEST(WindowManager, GetWindowWalksTheDirectChildWindows) {
  auto window = WindowOfClass("Frame");
  new QObject(window.get());
  auto* first = new QWidget(window.get());
  new QDialog(window.get());
  auto* second = new QWidget(window.get());
  new QWidget(first);  // a grandchild

  EXPECT_EQ(GetWindow(window.get(), GW_CHILD), first);
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
  EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetWindow(second, GW_CHILD), nullptr);
  EXPECT_EQ(GetWindow(nullptr, GW_CHILD), nullptr);
}

TEST(WindowManager, FindWindowMatchesClassExactlyAndTitleWhenGiven) {
  auto plain = WindowOfClass("TEditWindow", "unit1.pas");
  auto other = WindowOfClass("TEditWindow", "unit2.pas");
  auto near_miss = WindowOfClass("TEditWindowX", "unit3.pas");

  const HWND found = FindWindow("TEditWindow", nullptr);
  EXPECT_TRUE(found == plain.get() || found == other.get());
  EXPECT_EQ(FindWindow("TEditWindow", "unit2.pas"), other.get());
  EXPECT_EQ(FindWindow("TEditWindow", "unit3.pas"), nullptr);
  EXPECT_EQ(FindWindow("teditwindow", nullptr), nullptr);
  EXPECT_EQ(FindWindow(nullptr, nullptr), nullptr);
}

// Any text widget takes the paste request; a null window or another message does nothing.
TEST(WindowManager, SendMessagePastesSynchronously) {
  QLineEdit edit;
  QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));

  EXPECT_EQ(SendMessage(&edit, WM_PASTE, 0, 0), 0);
  EXPECT_EQ(edit.text(), QStringLiteral("pasted"));
  SendMessage(&edit, WM_PASTE + 1, 0, 0);
  EXPECT_EQ(edit.text(), QStringLiteral("pasted"));
  EXPECT_EQ(SendMessage(nullptr, WM_PASTE, 0, 0), 0);
}

}  // namespace
}  // namespace quorvel
