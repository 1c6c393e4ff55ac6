// SPDX-License-Identifier: MIT
// The property dialog as the module makes it, and what its tests use to show it and read it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "dialog/propform.h"
#include "platform/platform.h"
#include "sdk/host_contract.h"

namespace quorvel {

inline const std::vector<QString> kTabOrder = {"ReadMethod",   "WriteMethod", "ClassName",
                                               "PropertyName", "DataType",    "ArrayIndex",
                                               "Default",      "Index",       "BitBtn1"};

inline const auto& kEdits = kDescriptionEdits;

// The result RunModal closes a dialog with when the action left it open, so that a failing
// test cannot hang in the modal loop.
inline constexpr int kLeftOpen = 99;

struct ModalRun {
  int result;
  bool stayed_open;  // still visible after the action
};

// Shows the dialog modally, runs the action inside its loop, and reports how it ended.
inline ModalRun RunModal(TQuorvel& dialog, const std::function<void()>& action) {
  bool stayed_open = false;
  QTimer::singleShot(0, &dialog, [&] {
    // Keys go to the focus, which a window has only once it is active.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    action();
    stayed_open = dialog.isVisible();
    if (stayed_open) dialog.done(kLeftOpen);
  });
  const int result = dialog.ShowModal();
  return {result, stayed_open};
}

inline QString FocusName() {
  const QWidget* focus = QApplication::focusWidget();
  return focus == nullptr ? QStringLiteral("(none)") : focus->objectName();
}

// The dialog as the module makes it: owned by the application object, which has hints on.
class PropertyDialog : public testing::Test {
 protected:
  void SetUp() override {
    StartClassLibrary();
    dialog_ = CreatePropertyDialog(*Application());
  }
  void TearDown() override { StopClassLibrary(); }

  QLineEdit* Edit(const char* name) const {
    return dialog_->findChild<QLineEdit*>(QString::fromLatin1(name));
  }
  QCheckBox* Box(const char* name) const {
    return dialog_->findChild<QCheckBox*>(QString::fromLatin1(name));
  }

  TQuorvel* dialog_ = nullptr;
};

}  // namespace quorvel
