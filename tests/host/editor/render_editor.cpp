// SPDX-License-Identifier: MIT
// Takes the README's pictures of the editor: its Extensions menu open, the find bar with its
// replace row, and the property dialog over it. Run it on an X server so that menus and dialogs are
// drawn as on a desktop:
//   xvfb-run -a -s "-screen 0 1024x768x24" render-editor [OUTPUT_FOLDER]
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "host/editor/edit_window.h"
#include "tests/property_dialog.h"

namespace quorvel {
namespace {

// Settle runs a local event loop for the given time so that pending paints, menu pops and window
// activation finish before the screen is grabbed.
void Settle(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

bool SaveScreen(const QRect& area, const QString& path) {
  // Window id 0 grabs the screen itself rather than one widget, so menus and dialogs that sit in
  // their own windows over the area show up in the picture.
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(),
                                                                    area.width(), area.height());
  if (shot.save(path, "PNG")) return true;
  std::fprintf(stderr, "render-editor: cannot write %s\n", qPrintable(path));
  return false;
}

int Main(int argc, char** argv) {
  QApplication application(argc, argv);
  // With no argument, the pictures are written to the current folder.
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  AddinModule addin(QStringLiteral(QUORVEL_MODULE_PATH));
  if (!addin.Loaded()) {
    std::fprintf(stderr, "render-editor: %s\n", qPrintable(addin.Error()));
    return 1;
  }
  TEditWindow window(&addin);
  QString error;
  if (!window.OpenFile(QStringLiteral(QUORVEL_SOURCE_DIR "/examples/gauges.pas"), error)) {
    std::fprintf(stderr, "render-editor: %s\n", qPrintable(error));
    return 1;
  }
  // The caret goes to the end of the line holding the first "Private"; that position is kept in
  // in_private and set again before the verb runs.
  QTextCursor caret = window.Editor()->document()->find(QStringLiteral("Private"));
  window.Editor()->setTextCursor(caret);
  window.Editor()->moveCursor(QTextCursor::EndOfLine);
  window.setGeometry(0, 0, 720, 520);
  window.show();
  window.activateWindow();
  Settle(500);

  // Making the menu's action active opens the Extensions menu as though it had been clicked.
  window.menuBar()->setActiveAction(window.AddinMenu()->menuAction());
  Settle(500);
  if (!SaveScreen(window.geometry(), folder + QStringLiteral("/editor-menu.png"))) return 1;
  // The menu is hidden so that it does not show up in the next picture.
  window.AddinMenu()->hide();
  Settle(200);

  FindBar& find = *window.Finder();
  const QTextCursor in_private = window.Editor()->textCursor();
  window.Editor()->moveCursor(QTextCursor::Start);
  find.Open(true);
  // Match case and whole words are on and the regular expression is off, in the field order that
  // FindQuery uses.
  find.SetQuery({QStringLiteral("TComponent"), true, true, false});
  find.ReplaceEdit()->setText(QStringLiteral("TGraphicControl"));
  find.FindNext();
  Settle(500);
  if (!SaveScreen(window.geometry(), folder + QStringLiteral("/editor-find.png"))) return 1;
  find.Close();
  window.Editor()->setTextCursor(in_private);
  Settle(200);

  // The dialog has to be found and filled in before the verb shows it; if either step fails, the
  // program exits with 1.
  QWidget* dialog = FindPropertyDialog();
  if (dialog == nullptr || !Describe(*dialog, GaugeColor(/*read=*/false, /*write=*/true))) return 1;
  bool saved = false;
  // The timer is queued before RunVerb, so it fires during the verb's showing of the dialog. It
  // grabs the screen, then closes the dialog, and saved carries the outcome out to the exit code.
  QTimer::singleShot(700, dialog, [&] {
    saved = SaveScreen(window.geometry(), folder + QStringLiteral("/editor-dialog.png"));
    dialog->close();
  });
  window.RunVerb(0);
  return saved ? 0 : 1;
}

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
  return quorvel::Main(argc, argv);
}
