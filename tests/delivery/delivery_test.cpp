#include "delivery.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <memory>

#include "host.h"
#include "platform.h"

namespace {

// A clipboard another program holds: the text never arrives.
class RefusingClipboard final : public TClipboard {
 public:
  void SetTextBuf(const char*) override {}
};

// A top-level widget whose window class is given by property, and its child windows.
std::unique_ptr<QWidget> WindowOfClass(const char* window_class) {
  auto window = std::make_unique<QWidget>();
  window->setProperty(kWindowClassProperty, QByteArray(window_class));
  return window;
}

QPlainTextEdit* EditorOfClass(const char* window_class, QWidget* parent) {
  auto* editor = new QPlainTextEdit(QStringLiteral("abcd"), parent);
  editor->setProperty(kWindowClassProperty, QByteArray(window_class));
  return editor;
}

void PutCaret(QPlainTextEdit* editor, int position) {
  QTextCursor cursor = editor->textCursor();
  cursor.setPosition(position);
  editor->setTextCursor(cursor);
}

class Delivery : public testing::Test {
 protected:
  void SetUp() override { QGuiApplication::clipboard()->setText(QStringLiteral("held before")); }
  TClipboard clipboard_;
};

TEST_F(Delivery, PastesTheClipboardTextAtTheCaretOfTheEditControl) {
  TEditWindow window;
  window.Editor()->setPlainText(QStringLiteral("abcd"));
  PutCaret(window.Editor(), 2);

  EXPECT_TRUE(DeliverTextThrough(clipboard_, "   FColor : TColor;\r\n"));

  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("   FColor : TColor;\r\n"));
  EXPECT_EQ(window.Editor()->toPlainText(), QStringLiteral("ab   FColor : TColor;\ncd"));
}

TEST_F(Delivery, WithoutAnEditorWindowTheClipboardIsStillReplaced) {
  EXPECT_FALSE(DeliverTextThrough(clipboard_, "   F : ;\r\n"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("   F : ;\r\n"));
}

TEST_F(Delivery, OnlyADirectChildWithExactlyTheClassIsPastedInto) {
  struct Case {
    const char* name;
    const char* child_class;
    bool nested;  // the editor sits one level deeper than a direct child
    bool pasted;
  };
  const Case cases[] = {
      {"direct child", "TEditControl", false, true},
      {"grandchild", "TEditControl", true, false},
      {"other letter case", "TEditcontrol", false, false},
      {"longer name", "TEditControlX", false, false},
      {"shorter name", "TEditContro", false, false},
  };
  for (const Case& c : cases) {
    auto window = WindowOfClass("TEditWindow");
    new QLabel(QStringLiteral("status"), window.get());  // a sibling searched past first
    QWidget* parent = c.nested ? new QWidget(window.get()) : window.get();
    QPlainTextEdit* editor = EditorOfClass(c.child_class, parent);
    PutCaret(editor, 4);

    EXPECT_EQ(DeliverTextThrough(clipboard_, "X\r\n"), c.pasted) << c.name;
    EXPECT_EQ(editor->toPlainText(), c.pasted ? QStringLiteral("abcdX\n") : QStringLiteral("abcd"))
        << c.name;
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("X\r\n")) << c.name;
  }
}

TEST_F(Delivery, TheFirstMatchingChildWins) {
  auto window = WindowOfClass("TEditWindow");
  QPlainTextEdit* first = EditorOfClass("TEditControl", window.get());
  QPlainTextEdit* second = EditorOfClass("TEditControl", window.get());
  EXPECT_EQ(FindEditControl(), first);
  EXPECT_NE(FindEditControl(), second);
}

TEST_F(Delivery, ARefusedClipboardSendsNoPaste) {
  TEditWindow window;
  window.Editor()->setPlainText(QStringLiteral("abcd"));
  RefusingClipboard refusing;

  EXPECT_FALSE(DeliverTextThrough(refusing, "   F : ;\r\n"));

  // The editor would otherwise have pasted what the clipboard held before.
  EXPECT_EQ(window.Editor()->toPlainText(), QStringLiteral("abcd"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("held before"));
}

}  // namespace
