// The floor for opening a unit in a window: the same text shown in a bare QPlainTextEdit in a
// QMainWindow, without highlighting or anything else of the editor's own. It quits once the
// text has been painted, as quorvel-host does with QUORVEL_QUIT_AFTER_FIRST_PAINT set.
//
//   plain_text_show_floor FILE   reads FILE (UTF-8) and shows it
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>

namespace {

class QuitOnPaint final : public QObject {
 public:
  bool eventFilter(QObject* /*viewport*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: plain_text_show_floor FILE\n", stderr);
    return 1;
  }
  QApplication application(argc, argv);
  QFile in(QString::fromLocal8Bit(argv[1]));
  if (!in.open(QIODevice::ReadOnly)) return 1;
  QByteArray bytes = in.readAll();
  QString text = QString::fromUtf8(bytes);
  bytes = QByteArray();

  QMainWindow window;
  auto* edit = new QPlainTextEdit(&window);  // owned by the window
  window.setCentralWidget(edit);
  window.resize(800, 600);  // the editor window's size
  edit->setPlainText(text);
  text = QString();
  QuitOnPaint quitter;
  edit->viewport()->installEventFilter(&quitter);
  window.show();
  return QApplication::exec();
}
