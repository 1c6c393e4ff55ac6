// SPDX-License-Identifier: MIT
// The status bar's caret position.
#pragma once

#include <QLabel>

namespace quorvel {

// A label that keeps its size while each new text is as wide as the last: a key press then
// repaints the label alone instead of laying the whole status bar out again, which a label of
// free size asks for on every new text. A text of another width resizes it as before, and it
// takes the height the status bar's row gives it, so it sits where a label of free size would.
class CaretPositionLabel final : public QLabel {
  Q_OBJECT

 public:
  explicit CaretPositionLabel(QWidget* parent = nullptr);

  void Show(const QString& text);

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Fits the width to the text; the height is left to the status bar unless kept.
  void FitText(bool keep_height);

  qreal fitted_advance_ = -1;  // the width of the text the size was last fitted to
};

}  // namespace quorvel
