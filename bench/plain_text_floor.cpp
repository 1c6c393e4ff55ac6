// The floor for opening and saving a unit: the same text loaded into a plain QPlainTextEdit and
// handed back, with nothing of the editor's own. Each intermediate copy goes as soon as it is
// used, as it does in the editor.
//
//   plain_text_floor IN OUT   reads IN (UTF-8), writes the widget's text to OUT (UTF-8)
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: plain_text_floor IN OUT\n", stderr);
    return 1;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QFile in(QString::fromLocal8Bit(argv[1]));
  if (!in.open(QIODevice::ReadOnly)) return 1;
  QByteArray bytes = in.readAll();
  QString text = QString::fromUtf8(bytes);
  bytes = QByteArray();

  QPlainTextEdit edit;
  edit.setPlainText(text);
  text = QString();
  text = edit.toPlainText();
  bytes = text.toUtf8();
  text = QString();

  QFile out(QString::fromLocal8Bit(argv[2]));
  return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() ? 0 : 1;
}
