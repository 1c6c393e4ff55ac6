// SPDX-License-Identifier: MIT
// The property dialog: the modal form where the user describes the property, and holds it
// between verbs.
#pragma once

#include <QDialog>
#include <array>

#include "generator/generator.h"

class QCheckBox;
class QLineEdit;

namespace quorvel {
class TApplication;
}  // namespace quorvel

// Declared outside any namespace: its window class, the contract's kPropertyDialogClass, is its
// meta-object class name.
class TQuorvel final : public QDialog {
  Q_OBJECT

 public:
  // The layout is stored for 96 dpi; at another logical dpi it is scaled at creation.
  explicit TQuorvel(int logicalDpi = 96);

  // Shows the dialog modally, as the dialog of the active window (the editor whose menu ran the
  // verb) when there is one, and returns how it was closed (QDialog::Accepted on OK).
  int ShowModal();

  // What the controls hold now: each edit as a short text of its first 255 characters in the
  // add-in's code page, and whether each box is checked. Kept as the controls change, so that a
  // verb reads it without going through every control.
  const quorvel::PropertyDescription& Description() const;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  enum EditSlot { kClassName, kPropertyName, kDataType, kArrayIndex, kDefault, kIndex, kEdits };
  ShortText EditText(EditSlot slot) const;
  void FitForm();
  void KeepDescription();
  void BelongTo(QWidget* window);
  void ForgetFocusTracking();

  std::array<QLineEdit*, kEdits> edits_{};
  QCheckBox* read_method_ = nullptr;
  QCheckBox* write_method_ = nullptr;
  int dpi_;
  bool form_fitted_ = false;
  bool shown_before_ = false;
  quorvel::PropertyDescription description_;
};

namespace quorvel {

// The screen's logical dots per inch, 96 when there is no screen.
int ScreenLogicalDpi();
// Creates the one dialog, owned by the application object, hidden.
TQuorvel* CreatePropertyDialog(TApplication& owner);

}  // namespace quorvel
