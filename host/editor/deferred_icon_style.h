// SPDX-License-Identifier: MIT
// The application's style with the tool and menu bars' extension-button icons read from their
// images only when first drawn.
#pragma once

#include <QProxyStyle>

namespace quorvel {

// Every menu bar and tool bar asks for its extension button's icon when it is made, and the
// style reads and decodes nine images for it then, a button shown only when the bar is too narrow
// for its items. Here that icon is the style's own, read the first time it is drawn or measured;
// everything else is the style's, unchanged.
class DeferredIconStyle final : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace quorvel
