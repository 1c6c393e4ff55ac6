// SPDX-License-Identifier: MIT
// The floors the host is measured against, a plain QPlainTextEdit with nothing of the editor's
// own. Each intermediate copy goes as soon as it is used, as it does in the editor.
//
//   plain_text_floor IN OUT      reads IN (UTF-8), writes the widget's text to OUT (UTF-8)
//   plain_text_floor --show IN   shows IN (UTF-8) in a window, quitting after the first paint,
//                                as quorvel-host does with QUORVEL_QUIT_AFTER_FIRST_PAINT set
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>
#include <cstring>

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

int Show(QString text) {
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

int RoundTrip(QString text, const char* out_path) {
  QPlainTextEdit edit;
  edit.setPlainText(text);
  text = QString();
  text = edit.toPlainText();
  const QByteArray bytes = text.toUtf8();
  text = QString();
  QFile out(QString::fromLocal8Bit(out_path));
  return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool show = argc == 3 && std::strcmp(argv[1], "--show") == 0;
  if (argc != 3) {
    std::fputs("usage: plain_text_floor IN OUT | plain_text_floor --show IN\n", stderr);
    return 1;
  }
  if (!show) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QFile in(QString::fromLocal8Bit(argv[show ? 2 : 1]));
  if (!in.open(QIODevice::ReadOnly)) return 1;
  QByteArray bytes = in.readAll();
  QString text = QString::fromUtf8(bytes);
  bytes = QByteArray();
  return show ? Show(std::move(text)) : RoundTrip(std::move(text), argv[2]);
}
