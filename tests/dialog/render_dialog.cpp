// SPDX-License-Identifier: MIT
// Renders the property dialog offscreen to a PNG, holding the example request, for the README:
//   render-dialog [OUTPUT.png] [DPI]
#include <QApplication>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>

#include "dialog/propform.h"
#include "tests/property_dialog.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("dialog.png");
  const int dpi = argc > 2 ? std::atoi(argv[2]) : 96;

  TQuorvel dialog(dpi);
  quorvel::Describe(dialog, quorvel::GaugeColor(/*read=*/false, /*write=*/true));
  dialog.show();
  QApplication::processEvents();

  if (!dialog.grab().save(output, "PNG")) {
    std::fprintf(stderr, "render-dialog: cannot write %s\n", qPrintable(output));
    return 1;
  }
  return 0;
}
