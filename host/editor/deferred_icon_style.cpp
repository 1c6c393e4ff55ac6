// SPDX-License-Identifier: MIT
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

#include "host/editor/deferred_icon_style.h"

namespace quorvel {
namespace {

// Stands for one of the style's icons, asking the style for it at its first use.
class IconReadWhenUsed final : public QIconEngine {
 public:
  IconReadWhenUsed(const QStyle* style, QStyle::StandardPixmap which, const QStyleOption* option,
                   const QWidget* widget)
      : style_(style),
        which_(which),
        has_option_(option != nullptr),
        widget_(const_cast<QWidget*>(widget)) {
    if (option != nullptr) option_ = *option;
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    return Icon().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }
  bool isNull() override { return Icon().isNull(); }
  QString key() const override { return QStringLiteral("IconReadWhenUsed"); }
  QIconEngine* clone() const override { return new IconReadWhenUsed(*this); }

 private:
  const QIcon& Icon() {
    if (!read_) {
      read_ = true;
      icon_ = style_->standardIcon(which_, has_option_ ? &option_ : nullptr, widget_);
    }
    return icon_;
  }

  const QStyle* style_;
  QStyle::StandardPixmap which_;
  // What the bar said of itself when asking (its direction, for these icons), kept as it was.
  bool has_option_;
  QStyleOption option_;
  QPointer<QWidget> widget_;  // null once gone: the style then reads the icon for no widget
  bool read_ = false;
  QIcon icon_;
};

}  // namespace

QIcon DeferredIconStyle::standardIcon(StandardPixmap which, const QStyleOption* option,
                                      const QWidget* widget) const {
  if (which != SP_ToolBarHorizontalExtensionButton && which != SP_ToolBarVerticalExtensionButton) {
    return QProxyStyle::standardIcon(which, option, widget);
  }
  return QIcon(new IconReadWhenUsed(baseStyle(), which, option, widget));
}

}  // namespace quorvel
