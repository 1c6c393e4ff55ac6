// SPDX-License-Identifier: MIT
// The editor window's part in recovery: offering what a crash left behind, and restoring it.
#include <QApplication>
#include <QFileInfo>
#include <QSet>

#include "host/editor/edit_window.h"
#include "host/editor/edit_window_p.h"

using namespace quorvel;

namespace {

// The recovery files a window offered as it opened their file: the offer of everything left,
// which follows at start, does not ask about them a second time.
QSet<QString>& OfferedAtOpen() {
  static QSet<QString> files;
  return files;
}

}  // namespace

bool TEditWindow::OfferRecoveryOf(const QString& path) {
  for (const RecoveryOffer& offer : FindRecoveryOffers(path)) {
    OfferedAtOpen().insert(offer.file);
    const RecoveryChoice choice = AskAboutRecovery(this, offer);
    if (choice == RecoveryChoice::Discard) RemoveRecoveryFile(offer);
    if (choice != RecoveryChoice::Restore) continue;
    RestoreRecovered(offer.document);
    RemoveRecoveryFile(offer);  // after this window's own file is written
    return true;
  }
  return false;
}

void TEditWindow::RestoreRecovered(const RecoveredDocument& recovered) {
  QString error;
  const bool opened = !recovered.path.isEmpty() && QFileInfo::exists(recovered.path) &&
                      OpenFile(recovered.path, error);
  if (!opened) StartFileAt(recovered.path);
  editor_->Load(recovered.text, recovered.other_line_ends);
  // The text's own line ends; the file's encoding when it is there to say.
  line_end_ = recovered.line_end;
  mixed_line_ends_ = !recovered.other_line_ends.empty();
  if (!opened) {
    encoding_ = recovered.encoding;
    bom_ = recovered.bom;
  }
  editor_->document()->setModified(true);
  recording_->Flush();
  ShowFileName();
  ShowFormat();
}

bool TEditWindow::Untouched() const {
  return file_path_.isEmpty() && !editor_->document()->isModified() &&
         editor_->document()->isEmpty();
}

namespace quorvel {

void OfferRecoveredDocuments(AddinModule* addin, TEditWindow* parent) {
  for (const RecoveryOffer& offer : FindRecoveryOffers()) {
    if (OfferedAtOpen().contains(offer.file)) continue;
    const RecoveryChoice choice = AskAboutRecovery(parent, offer);
    if (choice == RecoveryChoice::Discard) RemoveRecoveryFile(offer);
    if (choice != RecoveryChoice::Restore) continue;
    TEditWindow* target = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* window = qobject_cast<TEditWindow*>(widget);
      if (window != nullptr && !offer.document.path.isEmpty() &&
          window->FilePath() == offer.document.path &&
          !window->Editor()->document()->isModified()) {
        target = window;
      }
    }
    if (target == nullptr && parent->Untouched()) target = parent;
    if (target == nullptr) {
      target = new TEditWindow(addin);
      target->setAttribute(Qt::WA_DeleteOnClose);  // owned by its own closing
      target->move(parent->pos() + kCascadeStep);
      target->show();
    }
    target->RestoreRecovered(offer.document);
    RemoveRecoveryFile(offer);  // after the window's own file is written
  }
}

}  // namespace quorvel
