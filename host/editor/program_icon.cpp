// SPDX-License-Identifier: MIT
#include "host/editor/program_icon.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace quorvel {

QIcon ProgramIcon() {
  // Drawn here rather than through Qt's image plugins, which a system may lack: then the window
  // would silently go without its icon.
  QSvgRenderer renderer(QStringLiteral(":/org.quorvel.QuorvelHost.svg"));
  QIcon icon;
  if (!renderer.isValid()) return icon;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace quorvel
