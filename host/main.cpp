#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

#include "host.h"

namespace {

// Without a display Qt's default platform aborts; say so plainly instead.
bool DisplayAvailable() {
  if (std::getenv("QT_QPA_PLATFORM") != nullptr) return true;
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (!DisplayAvailable()) {
    std::fputs("quorvel-host needs a display: neither DISPLAY nor WAYLAND_DISPLAY is set.\n", stderr);
    return 1;
  }
  QApplication application(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({QStringLiteral("addin"), QStringLiteral("The add-in library to load."),
                    QStringLiteral("path")});
  parser.process(application);

  const QString path = parser.isSet(QStringLiteral("addin")) ? parser.value(QStringLiteral("addin"))
                                                             : DefaultAddinPath();
  int status = 0;
  {
    AddinModule addin(path);
    if (!addin.Loaded()) QMessageBox::warning(nullptr, QStringLiteral("Quorvel Host"), addin.Error());
    TEditWindow window(&addin);
    window.show();
    status = application.exec();
  }
  return status;
}
