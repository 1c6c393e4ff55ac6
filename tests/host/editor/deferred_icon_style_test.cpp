// SPDX-License-Identifier: MIT
#include "host/editor/deferred_icon_style.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QStyleFactory>
#include <QStyleOption>
#include <memory>

namespace quorvel {
namespace {

// The extension buttons' icons, read late, are the style's own at every size, in either
// direction; every other icon comes from the style as it is.
TEST(DeferredIconStyle, ExtensionButtonIconsAreTheStylesOwn) {
  DeferredIconStyle deferred(QStyleFactory::create(QStringLiteral("Fusion")));
  const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
  const struct {
    QStyle::StandardPixmap which;
    Qt::LayoutDirection direction;
  } cases[] = {
      {QStyle::SP_ToolBarHorizontalExtensionButton, Qt::LeftToRight},
      {QStyle::SP_ToolBarHorizontalExtensionButton, Qt::RightToLeft},
      {QStyle::SP_ToolBarVerticalExtensionButton, Qt::LeftToRight},
      {QStyle::SP_DialogOkButton, Qt::LeftToRight},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(::testing::Message() << row.which << " " << row.direction);
    QStyleOption option;
    option.direction = row.direction;
    const QIcon late = deferred.standardIcon(row.which, &option);
    const QIcon expected = plain->standardIcon(row.which, &option);
    ASSERT_FALSE(late.isNull());
    EXPECT_EQ(late.availableSizes(), expected.availableSizes());
    for (const int size : {8, 16, 24, 32}) {
      EXPECT_EQ(late.pixmap(size).toImage(), expected.pixmap(size).toImage()) << size;
    }
  }
  // Asked without an option, as a menu bar asks.
  EXPECT_EQ(deferred.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16).toImage(),
            plain->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16).toImage());
}

}  // namespace
}  // namespace quorvel
