// SPDX-License-Identifier: MIT
#include <QEvent>
#include <QFontMetricsF>

#include "host/editor/caret_position_label_p.h"

namespace quorvel {

CaretPositionLabel::CaretPositionLabel(QWidget* parent) : QLabel(parent) {}

void CaretPositionLabel::Show(const QString& text) {
  setText(text);
  // A text as wide as the last one, as most are (digits are all of one width), takes the same
  // size: measuring its advance costs far less than the label's own size hint.
  if (QFontMetricsF(font()).horizontalAdvance(text) != fitted_advance_) FitText(true);
}

void CaretPositionLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    FitText(false);
  }
}

void CaretPositionLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  // With its least and greatest sizes the same, a new text lays nothing out.
  if (minimumHeight() != maximumHeight()) setFixedHeight(height());
}

void CaretPositionLabel::FitText(bool keep_height) {
  fitted_advance_ = QFontMetricsF(font()).horizontalAdvance(text());
  const int width = sizeHint().width();
  const bool height_kept = keep_height && minimumHeight() == maximumHeight();
  if (height_kept && minimumWidth() == width && maximumWidth() == width) return;
  setMinimumSize(width, height_kept ? minimumHeight() : 0);
  setMaximumSize(width, height_kept ? maximumHeight() : QWIDGETSIZE_MAX);
}

}  // namespace quorvel
