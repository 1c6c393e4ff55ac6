// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QMimeData>
#include <vector>

#include "codepage/code_page.h"
#include "platform/display_server_p.h"
#include "platform/platform.h"

namespace quorvel {
namespace {

// Hints are Qt tool tips; when the application object has hints off they are swallowed here.
class HintGate final : public QObject {
 public:
  bool open = true;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ToolTip && !open) return true;
    return QObject::eventFilter(watched, event);
  }
};

// Qt keeps the argument vector for the life of the application object it is given.
int ModuleArgc = 1;
char ModuleProgramName[] = "quorvel";
char* ModuleArgv[] = {ModuleProgramName, nullptr};

struct ClassLibraryObjects {
  std::unique_ptr<TApplication> application;
  std::unique_ptr<TClipboard> clipboard;
};

// Built on first use, so that it outlives the module object that starts the class library.
ClassLibraryObjects& Objects() {
  static ClassLibraryObjects objects;
  return objects;
}

}  // namespace

struct TApplication::State {
  std::unique_ptr<QApplication> own_qt_application;  // only when the process had none
  HintGate hint_gate;
  std::vector<std::unique_ptr<QObject>> components;
};

TApplication::TApplication() : state_(std::make_unique<State>()) {
  if (QCoreApplication::instance() == nullptr) {
    state_->own_qt_application = std::make_unique<QApplication>(ModuleArgc, ModuleArgv);
  }
  QCoreApplication::instance()->installEventFilter(&state_->hint_gate);
}

TApplication::~TApplication() {
  if (QCoreApplication::instance() == nullptr) {
    AbandonComponents();
    return;
  }
  while (!state_->components.empty()) state_->components.pop_back();
  QCoreApplication::instance()->removeEventFilter(&state_->hint_gate);
}

// A host that destroyed its Qt application object before unloading the module (or that exits
// with the module still loaded) leaves widgets that can no longer be destroyed safely. They are
// kept, reachable, for the few moments left to the process.
void TApplication::AbandonComponents() {
  static auto* const abandoned = new std::vector<std::unique_ptr<QObject>>();
  for (auto& component : state_->components) abandoned->push_back(std::move(component));
  state_->components.clear();
}

bool TApplication::ShowHint() const {
  return state_->hint_gate.open;
}

void TApplication::SetShowHint(bool show) {
  state_->hint_gate.open = show;
}

void TApplication::Own(std::unique_ptr<QObject> component) {
  state_->components.push_back(std::move(component));
}

void TClipboard::SetTextBuf(const char* text) {
  own_bytes_ = text == nullptr ? "" : text;
  auto data = std::make_unique<QMimeData>();
  data->setText(AnsiToUnicode(own_bytes_));
  own_data_ = data.get();
  QGuiApplication::clipboard()->setMimeData(data.release());  // the clipboard takes it
}

bool TClipboard::HoldsText(const char* text) const {
  // One question to the display server: its owner is this process, holding this object's data.
  // The guarded pointer is null once the clipboard has deleted that object, so a later object
  // at the same address never passes for it; the object itself holds the conversion of
  // own_bytes_ and nothing else, as nothing changes it after SetTextBuf.
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr || data != own_data_) return false;
  return own_bytes_ == (text == nullptr ? "" : text);
}

void TClipboard::CatchUp() {
  CatchUpWithDisplayServer();
}

void StartClassLibrary() {
  ClassLibraryObjects& objects = Objects();
  if (!objects.application) {
    objects.application = std::make_unique<TApplication>();
    objects.application->SetShowHint(true);
  }
  if (!objects.clipboard) objects.clipboard = std::make_unique<TClipboard>();
}

void StopClassLibrary() {
  ClassLibraryObjects& objects = Objects();
  objects.clipboard.reset();
  objects.application.reset();
}

TApplication* Application() {
  return Objects().application.get();
}

TClipboard* Clipboard() {
  return Objects().clipboard.get();
}

}  // namespace quorvel
