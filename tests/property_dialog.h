// SPDX-License-Identifier: MIT
// The module's property dialog driven from outside, as tests and benchmarks drive it: found among
// the process's windows by its window class, its edits and boxes by their names.
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <cstring>
#include <iterator>
#include <string>

#include "sdk/host_contract.h"
#include "tests/stored_description.h"

namespace quorvel {

// The first top-level window of the dialog's class; null when the module has made none.
inline QWidget* FindPropertyDialog() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (std::strcmp(window->metaObject()->className(), kPropertyDialogClass) == 0) return window;
  }
  return nullptr;
}

// Sets every edit to its text and every box to its state; false when a control is missing.
inline bool Describe(QWidget& dialog, const StoredDescription& d) {
  const std::string* const texts[] = {&d.class_name,  &d.property_name, &d.data_type,
                                      &d.array_index, &d.default_value, &d.index};
  static_assert(std::size(texts) == kDescriptionEdits.size());
  for (std::size_t i = 0; i < kDescriptionEdits.size(); ++i) {
    auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(kDescriptionEdits[i]));
    if (edit == nullptr) return false;
    edit->setText(QString::fromStdString(*texts[i]));
  }
  const bool checked[] = {d.read_method, d.write_method};
  static_assert(std::size(checked) == kDescriptionBoxes.size());
  for (std::size_t i = 0; i < kDescriptionBoxes.size(); ++i) {
    auto* box = dialog.findChild<QCheckBox*>(QLatin1String(kDescriptionBoxes[i]));
    if (box == nullptr) return false;
    box->setChecked(checked[i]);
  }
  return true;
}

}  // namespace quorvel
