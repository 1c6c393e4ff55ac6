// SPDX-License-Identifier: MIT
// The add-in's menu in the editor window, and what came of each verb picked from it.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <cstdio>

#include "codepage/code_page.h"
#include "host/editor/edit_window.h"

using namespace quorvel;

namespace {

constexpr int kVerbKeys = 9;  // Ctrl+Alt+1 to Ctrl+Alt+9
constexpr char kGuardName[] = "quorvel-verb-keys-while-modal";

bool IsVerbKey(const QKeyEvent& key) {
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  return modifiers == (Qt::ControlModifier | Qt::AltModifier) && key.key() >= Qt::Key_1 &&
         key.key() < Qt::Key_1 + kVerbKeys;
}

// While a modal window is up (the add-in's dialog, a message box) the editor's menus are out of
// reach, and a verb's key would go to the focused edit as typing: it is taken and does nothing.
class VerbKeysWhileModal final : public QObject {
 public:
  explicit VerbKeysWhileModal(QObject* parent) : QObject(parent) {
    setObjectName(QString::fromLatin1(kGuardName));
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) &&
        QApplication::activeModalWidget() != nullptr &&
        IsVerbKey(*static_cast<QKeyEvent*>(event))) {
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

// One for the program, owned by the application, however many windows build the menu.
void GuardVerbKeys() {
  QCoreApplication* application = QCoreApplication::instance();
  if (application->findChild<QObject*>(QString::fromLatin1(kGuardName),
                                       Qt::FindDirectChildrenOnly) != nullptr) {
    return;
  }
  application->installEventFilter(new VerbKeysWhileModal(application));
}

}  // namespace

void TEditWindow::BuildAddinMenu(TIVCSClient& client) {
  GuardVerbKeys();
  addin_menu_ = menuBar()->addMenu(AnsiToUnicode(client.MenuText().View()));
  const std::int16_t total = client.VerbTotal();
  for (std::int16_t index = 0; index < total; ++index) {
    QAction* action = addin_menu_->addAction(AnsiToUnicode(client.VerbText(index).View()));
    action->setEnabled((client.VerbFlags(index) & kVerbEnabled) != 0);
    // The host's own keys for the add-in's items, Ctrl+Alt+1 to 9 in menu order; the captions
    // stay the add-in's.
    if (index < kVerbKeys)
      action->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+%1").arg(index + 1)));
    connect(action, &QAction::triggered, this, [this, index] { ReportVerb(index); });
  }
}

VerbOutcome TEditWindow::RunVerb(std::int16_t index) {
  if (addin_ == nullptr || !addin_->Loaded()) return {};
  TIVCSClient& client = *addin_->Client();
  const std::int16_t total = client.VerbTotal();
  if (index < 0 || index >= total) {
    return {QStringLiteral("the add-in has no verb %1 (its verbs are 0 to %2)")
                .arg(index)
                .arg(total - 1),
            false};
  }
  // The verb tells the host nothing: what it did shows in the clipboard and the document.
  bool offered = false;
  bool changed = false;
  const QMetaObject::Connection clipboard = connect(
      QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [&offered] { offered = true; });
  const QMetaObject::Connection document = connect(
      editor_->document(), &QTextDocument::contentsChange, this,
      [&changed](int, int removed, int added) { changed = changed || removed + added > 0; });
  client.RunVerb(index);
  disconnect(clipboard);
  disconnect(document);
  if (!offered || changed) return {};
  const QString verb = AnsiToUnicode(client.VerbText(index).View());
  if (editor_->isReadOnly()) {
    return {
        QStringLiteral("%1: nothing was pasted: %2 is open read-only").arg(verb, DocumentName()),
        false};
  }
  return {QStringLiteral("%1: nothing was pasted: another program kept the clipboard").arg(verb),
          true};
}

void TEditWindow::ReportVerb(std::int16_t index) {
  const VerbOutcome outcome = RunVerb(index);
  if (outcome.failure.isEmpty()) return;
  if (!outcome.said_by_addin) {
    std::fprintf(stderr, "quorvel-host: %s.\n", outcome.failure.toLocal8Bit().constData());
  }
  statusBar()->showMessage(outcome.failure + QLatin1Char('.'));
}
