// The property dialog: the modal form where the user describes the property, and the store
// the generator reads that description from.
#pragma once

#include <QDialog>
#include <array>

#include "generator.h"

class QCheckBox;
class QLineEdit;
class TApplication;

// Declared outside any namespace: its window class is its meta-object class name.
class TQuorvel final : public QDialog, public PropertyDescription {
  Q_OBJECT

 public:
  // The layout is stored for 96 dpi; at another logical dpi it is scaled at creation.
  explicit TQuorvel(int logicalDpi = 96);

  // Shows the dialog modally and returns how it was closed (QDialog::Accepted on OK).
  int ShowModal();

  ShortText ClassName() const override;
  ShortText PropertyName() const override;
  ShortText DataType() const override;
  ShortText ArrayIndex() const override;
  ShortText Default() const override;
  ShortText Index() const override;
  bool ReadMethod() const override;
  bool WriteMethod() const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  enum EditSlot { kClassName, kPropertyName, kDataType, kArrayIndex, kDefault, kIndex, kEdits };
  ShortText EditText(EditSlot slot) const;
  void ForgetFocusTracking();

  std::array<QLineEdit*, kEdits> edits_{};
  QCheckBox* read_method_ = nullptr;
  QCheckBox* write_method_ = nullptr;
  bool shown_before_ = false;
};

// The screen's logical dots per inch, 96 when there is no screen.
int ScreenLogicalDpi();
// Creates the one dialog, owned by the application object, hidden.
TQuorvel* CreatePropertyDialog(TApplication& owner);
