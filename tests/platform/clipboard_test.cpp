// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>

#include "platform/platform.h"

namespace quorvel {
namespace {

// The check before a paste: true only for this object's own last text, while the clipboard still
// holds the very data it put there.
TEST(Clipboard, HoldsTextOnlyForItsOwnLastClaim) {
  TClipboard own;
  own.SetTextBuf("   FColor : TColor;\r\n");
  EXPECT_TRUE(own.HoldsText("   FColor : TColor;\r\n"));
  EXPECT_FALSE(own.HoldsText("   FColor : TColor;\n"));
  EXPECT_FALSE(own.HoldsText(""));

  // The same text, put there by someone else, is not this object's claim.
  QGuiApplication::clipboard()->setText(QStringLiteral("   FColor : TColor;\r\n"));
  EXPECT_FALSE(own.HoldsText("   FColor : TColor;\r\n"));

  // Nor is another object's, even when its data is made where this object's freed data was.
  own.SetTextBuf("abc");
  TClipboard other;
  other.SetTextBuf("xyz");
  other.SetTextBuf("abc");
  EXPECT_FALSE(own.HoldsText("abc"));
  EXPECT_TRUE(other.HoldsText("abc"));
}

}  // namespace
}  // namespace quorvel
