#include <QMenuBar>

#include "host.h"
#include "platform.h"

namespace {

QString FromShortText(const ShortText& text) { return AnsiToUnicode(text.View()); }

}  // namespace

TEditWindow::TEditWindow(AddinModule* addin, QWidget* parent) : QMainWindow(parent) {
  editor_ = new TEditControl(this);
  setCentralWidget(editor_);
  setWindowTitle(QStringLiteral("Quorvel Host"));
  resize(800, 600);
  if (addin != nullptr && addin->Loaded()) BuildAddinMenu(*addin->Client());
}

void TEditWindow::BuildAddinMenu(TIVCSClient& client) {
  addin_menu_ = menuBar()->addMenu(FromShortText(client.MenuText()));
  const std::int16_t total = client.VerbTotal();
  for (std::int16_t index = 0; index < total; ++index) {
    QAction* action = addin_menu_->addAction(FromShortText(client.VerbText(index)));
    action->setEnabled((client.VerbFlags(index) & kVerbEnabled) != 0);
    connect(action, &QAction::triggered, this, [&client, index] { client.RunVerb(index); });
  }
}
