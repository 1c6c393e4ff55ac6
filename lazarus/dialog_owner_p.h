// SPDX-License-Identifier: MIT
// Makes the add-in's dialog transient for a window of another toolkit (the IDE's main window),
// as Qt knows no active window of its own to tie it to.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <memory>

namespace quorvel {

// While it lives, every showing of the add-in's dialog ties the dialog to the X window given.
class DialogOwner final : public QObject {
 public:
  explicit DialogOwner(unsigned long x_window);
  ~DialogOwner() override;
  DialogOwner(const DialogOwner&) = delete;
  DialogOwner& operator=(const DialogOwner&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<QWindow> owner_;  // the foreign window; null when none was given
};

}  // namespace quorvel
