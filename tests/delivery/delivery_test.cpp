// SPDX-License-Identifier: MIT
#include "delivery/delivery.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <memory>

#include "host/editor/edit_window.h"
#include "platform/platform.h"

namespace quorvel {
namespace {

// A clipboard another program holds: the text never arrives, however often it is set.
class RefusingClipboard final : public TClipboard {
 public:
  // Drops the text, so the system clipboard keeps whatever it held.
  void SetTextBuf(const char*) override {}
};

// A clipboard another program took while this process's time stood still: every claim is
// refused until the time is caught up with.
class LaggingClipboard final : public TClipboard {
 public:
  // Counts every claim but passes the text on only after CatchUp, so the first claim is refused
  // and a claim made after catching up succeeds.
  void SetTextBuf(const char* text) override {
    ++claims;
    if (caught_up) TClipboard::SetTextBuf(text);
  }
  void CatchUp() override { caught_up = true; }

  // Number of SetTextBuf calls, refused or not.
  int claims = 0;
  bool caught_up = false;
};

// A top-level widget whose window class is given by property, and its child windows.
std::unique_ptr<QWidget> WindowOfClass(const char* window_class) {
  auto window = std::make_unique<QWidget>();
  // The window class is carried as a property; the cases below show matching on this property's
  // value.
  window->setProperty(kWindowClassProperty, QByteArray(window_class));
  return window;
}

QPlainTextEdit* EditorOfClass(const char* window_class, QWidget* parent) {
  // Each editor starts with "abcd", so caret positions 0 to 4 are valid.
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
  // A refused claim can be seen leaving this text in place.
  void SetUp() override { QGuiApplication::clipboard()->setText(QStringLiteral("held before")); }
  TClipboard clipboard_;
};

TEST_F(Delivery, PastesTheClipboardTextAtTheCaretOfTheEditControl) {
  TEditWindow window;
  window.Editor()->setPlainText(QStringLiteral("abcd"));
  // Caret at 2 in "abcd": the text goes between "ab" and "cd", with CR LF turned to LF in the
  // editor while the clipboard keeps CR LF.
  PutCaret(window.Editor(), 2);

  EXPECT_EQ(DeliverTextThrough(clipboard_, "   FColor : TColor;\r\n"), DeliveryResult::Pasted);

  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("   FColor : TColor;\r\n"));
  EXPECT_EQ(window.Editor()->toPlainText(), QStringLiteral("ab   FColor : TColor;\ncd"));
}

TEST_F(Delivery, WithoutAnEditorWindowTheClipboardIsStillReplaced) {
  // Without any editor window, the result is NoEditor, yet the clipboard is replaced all the same.
  EXPECT_EQ(DeliverTextThrough(clipboard_, "   F : ;\r\n"), DeliveryResult::NoEditor);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("   F : ;\r\n"));
}

// Every format the clipboard held goes; what stays is the text, as plain text only.
TEST_F(Delivery, TheClipboardHoldsExactlyTheTextAsPlainText) {
  auto* rich = new QMimeData();
  rich->setHtml(QStringLiteral("<b>held</b>"));
  rich->setText(QStringLiteral("held"));
  rich->setData(QStringLiteral("application/x-other"), "other");
  QGuiApplication::clipboard()->setMimeData(rich);

  // The bytes are read as code page 1252, as the expected text below shows.
  DeliverTextThrough(clipboard_, "\x80\xE9 caf\xE9\r\n");

  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->formats(), QStringList{QStringLiteral("text/plain")});
  EXPECT_EQ(data->text(), QStringLiteral("\u20AC\u00E9 caf\u00E9\r\n"));
}

TEST_F(Delivery, OnlyADirectChildWithExactlyTheClassIsPastedInto) {
  struct Case {
    const char* name;
    const char* child_class;
    bool nested;  // the editor sits one level deeper than a direct child
    bool pasted;
  };
  // Only the exact, case-sensitive class on a direct child of the window is pasted into; in every
  // case the clipboard is still replaced.
  const Case cases[] = {
      {"direct child", "TEditControl", false, true},
      {"grandchild", "TEditControl", true, false},
      {"other letter case", "TEditcontrol", false, false},
      {"longer name", "TEditControlX", false, false},
      {"shorter name", "TEditContro", false, false},
  };
  for (const Case& c : cases) {
    auto window = WindowOfClass("TEditWindow");
    // The label is created first, so the search has to pass over a child that does not match.
    new QLabel(QStringLiteral("status"), window.get());  // a sibling searched past first
    QWidget* parent = c.nested ? new QWidget(window.get()) : window.get();
    QPlainTextEdit* editor = EditorOfClass(c.child_class, parent);
    PutCaret(editor, 4);

    EXPECT_EQ(DeliverTextThrough(clipboard_, "X\r\n"),
              c.pasted ? DeliveryResult::Pasted : DeliveryResult::NoEditor)
        << c.name;
    // Caret at 4 is after "abcd", so a paste yields "abcdX" and an LF.
    EXPECT_EQ(editor->toPlainText(), c.pasted ? QStringLiteral("abcdX\n") : QStringLiteral("abcd"))
        << c.name;
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("X\r\n")) << c.name;
  }
}

// Two matching children: the one created first is returned, and asking again gives the same one.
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

  // No paste is sent, since the editor would paste the old clipboard contents.
  EXPECT_EQ(DeliverTextThrough(refusing, "   F : ;\r\n"), DeliveryResult::ClipboardRefused);

  // The editor would otherwise have pasted what the clipboard held before.
  EXPECT_EQ(window.Editor()->toPlainText(), QStringLiteral("abcd"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("held before"));
}

TEST_F(Delivery, AClaimRefusedForAnOldTimeIsMadeOnceMoreAfterCatchingUp) {
  TEditWindow window;
  LaggingClipboard lagging;

  // Two claims are made: one refused, then one after CatchUp that succeeds. The result is Pasted,
  // not ClipboardRefused.
  EXPECT_EQ(DeliverTextThrough(lagging, "   F : ;\r\n"), DeliveryResult::Pasted);

  EXPECT_EQ(lagging.claims, 2);
  EXPECT_EQ(window.Editor()->toPlainText(), QStringLiteral("   F : ;\n"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("   F : ;\r\n"));
}

TEST(NothingPasted, SaysWhy) {
  // Pasted has an empty reason; each failure result has a sentence that goes after "nothing was
  // pasted: ".
  EXPECT_STREQ(NothingPastedReason(DeliveryResult::Pasted), "");
  EXPECT_STREQ(NothingPastedReason(DeliveryResult::NoEditor),
               "no editor window is open; the text is on the clipboard");
  EXPECT_STREQ(NothingPastedReason(DeliveryResult::ClipboardRefused),
               "another program kept the clipboard");
}

}  // namespace
}  // namespace quorvel
