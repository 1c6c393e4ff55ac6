// SPDX-License-Identifier: MIT
// What the add-in finds as the IDE's editor: a hidden window and control by the names in
// sdk/host_contract.h. The control keeps what the add-in asks it to paste; the real editor
// gets it after the verb returns, as the paste runs while the X server is grabbed.
#pragma once

#include <QString>
#include <QWidget>
#include <optional>

// Outside any namespace: a window's class is its meta-object class name.
class TEditControl final : public QWidget {
  Q_OBJECT

 public:
  explicit TEditControl(QWidget* parent);

  // The text of the last paste since the last call, if there was one; forgets it.
  std::optional<QString> TakePasted();

 public slots:
  // The paste request: takes the clipboard's text, which the add-in owns at this moment.
  void paste();

 private:
  std::optional<QString> pasted_;
};

class TEditWindow final : public QWidget {
  Q_OBJECT

 public:
  TEditWindow();

  TEditControl& Control() { return control_; }

 private:
  TEditControl control_;
};
