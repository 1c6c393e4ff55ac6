// SPDX-License-Identifier: MIT
// The property dialog in use: its owner, its focus, its keys, and what it reads from its edits and
// boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <string>
#include <vector>

#include "delivery/delivery.h"
#include "generator/generator.h"
#include "host/editor/edit_window.h"
#include "sdk/host_contract.h"
#include "tests/dialog/propform_fixture.h"
#include "tests/resident_memory.h"

namespace quorvel {
namespace {

TEST_F(PropertyDialog, IsCreatedHiddenAndDestroyedWithItsOwner) {
  const QPointer<TQuorvel> dialog(dialog_);
  EXPECT_STREQ(dialog_->metaObject()->className(), "TQuorvel");
  EXPECT_FALSE(dialog_->isVisible());
  EXPECT_EQ(dialog_->parent(), nullptr);
  StopClassLibrary();
  EXPECT_TRUE(dialog.isNull());
}

// The first showing gives Read Method the focus with no key pressed; it must still show that it
// has it, or the user's typing seems to go nowhere.
TEST_F(PropertyDialog, TheFocusIsMarkedFromTheFirstShowing) {
  QImage focused;
  QImage unfocused;
  QString first_focus;
  RunModal(*dialog_, [&] {
    first_focus = FocusName();
    focused = Box("ReadMethod")->grab().toImage();
    Box("WriteMethod")->setFocus(Qt::OtherFocusReason);
    unfocused = Box("ReadMethod")->grab().toImage();
  });
  EXPECT_EQ(first_focus, QStringLiteral("ReadMethod"));
  ASSERT_FALSE(focused.isNull());
  EXPECT_NE(focused, unfocused) << "Read Method looks the same with the focus and without";

  // A mouse press took the mark away; the next showing keeps the focus where it was left, on
  // Write Method, and marks it again.
  dialog_->setAttribute(Qt::WA_KeyboardFocusChange, false);
  QString second_focus;
  RunModal(*dialog_, [&] {
    second_focus = FocusName();
    focused = Box("WriteMethod")->grab().toImage();
    Box("ReadMethod")->setFocus(Qt::OtherFocusReason);
    unfocused = Box("WriteMethod")->grab().toImage();
  });
  EXPECT_EQ(second_focus, QStringLiteral("WriteMethod"));
  EXPECT_NE(focused, unfocused) << "Write Method looks the same with the focus and without";
}

// While shown, the dialog belongs, for the window manager, to the window that was active when
// the verb ran: tied by its native window only, so that closing that window leaves the add-in's
// dialog alone. With no window active, as in batch runs, it stands on its own.
TEST_F(PropertyDialog, BelongsToTheActiveWindowWhileShownWithoutBeingItsChild) {
  auto editor = std::make_unique<TEditWindow>();
  editor->show();
  editor->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
  const QWindow* owner = nullptr;
  RunModal(*dialog_, [&] { owner = dialog_->windowHandle()->transientParent(); });
  EXPECT_EQ(owner, editor->windowHandle());
  EXPECT_EQ(dialog_->parent(), nullptr);

  const QPointer<TQuorvel> dialog(dialog_);
  editor.reset();
  ASSERT_FALSE(dialog.isNull());
  bool owned = true;
  RunModal(*dialog_, [&] { owned = dialog_->windowHandle()->transientParent() != nullptr; });
  EXPECT_FALSE(owned);
}

TEST_F(PropertyDialog, FirstShowingFocusesReadMethodAndTabWalksTheTableOrder) {
  std::vector<QString> visited;
  const ModalRun run = RunModal(*dialog_, [&] {
    visited.push_back(FocusName());
    for (std::size_t step = 0; step < kTabOrder.size(); ++step) {
      if (QApplication::focusWidget() == nullptr) return;
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited.push_back(FocusName());
    }
  });
  EXPECT_TRUE(run.stayed_open);
  std::vector<QString> expected = kTabOrder;
  expected.push_back(QStringLiteral("ReadMethod"));  // Tab wraps round
  EXPECT_EQ(visited, expected);
}

TEST_F(PropertyDialog, EnterInAnyEditClosesWithOk) {
  for (const char* edit : kEdits) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
      const ModalRun run = RunModal(*dialog_, [&] {
        Edit(edit)->setFocus();
        QTest::keyClick(Edit(edit), key);
      });
      EXPECT_FALSE(run.stayed_open) << edit << " key " << key;
      EXPECT_EQ(run.result, QDialog::Accepted) << edit << " key " << key;
    }
  }
}

TEST_F(PropertyDialog, EscapeDoesNotClose) {
  for (const char* target : {"ClassName", "ReadMethod", "BitBtn1"}) {
    const ModalRun run = RunModal(*dialog_, [&] {
      QWidget* widget = dialog_->findChild<QWidget*>(QString::fromLatin1(target));
      widget->setFocus();
      QTest::keyClick(widget, Qt::Key_Escape);
    });
    EXPECT_TRUE(run.stayed_open) << target;
  }
}

// Typed by keys, closed through the window's own close control: the values stay, and the next
// showing displays them.
TEST_F(PropertyDialog, ClosingWithTheWindowControlKeepsTheValuesForTheNextShowing) {
  const ModalRun first = RunModal(*dialog_, [&] {
    QTest::keyClicks(Edit("ClassName"), QStringLiteral("TGauge"));
    QTest::keyClicks(Edit("Default"), QStringLiteral("clRed"));
    Box("ReadMethod")->setFocus();
    QTest::keyClick(Box("ReadMethod"), Qt::Key_Space);
    dialog_->windowHandle()->close();  // what the platform does for the title bar's close
  });
  EXPECT_FALSE(first.stayed_open);
  EXPECT_EQ(first.result, QDialog::Rejected);
  const PropertyDescription typed = dialog_->Description();
  EXPECT_EQ(typed.ClassName, "TGauge");
  EXPECT_EQ(typed.Default, "clRed");
  EXPECT_TRUE(typed.ReadMethod);
  EXPECT_FALSE(typed.WriteMethod);

  QString shown_class, shown_default;
  bool shown_read = false;
  const ModalRun second = RunModal(*dialog_, [&] {
    shown_class = Edit("ClassName")->text();
    shown_default = Edit("Default")->text();
    shown_read = Box("ReadMethod")->isChecked();
    QTest::keyClick(Edit("PropertyName"), Qt::Key_Return);
  });
  EXPECT_EQ(second.result, QDialog::Accepted);
  EXPECT_EQ(shown_class, QStringLiteral("TGauge"));
  EXPECT_EQ(shown_default, QStringLiteral("clRed"));
  EXPECT_TRUE(shown_read);
  EXPECT_EQ(dialog_->Description().ClassName, "TGauge");
}

// The README's example request, typed and confirmed by keys, pasted into the host's editor.
TEST_F(PropertyDialog, TypedDescriptionIsWhatTheVerbsPasteAtTheCaret) {
  TEditWindow window;
  window.Editor()->setPlainText(QStringLiteral("unit"));
  window.Editor()->moveCursor(QTextCursor::End);
  window.show();

  const ModalRun run = RunModal(*dialog_, [&] {
    QTest::keyClicks(Edit("ClassName"), QStringLiteral("TGauge"));
    QTest::keyClicks(Edit("PropertyName"), QStringLiteral("Color"));
    QTest::keyClicks(Edit("DataType"), QStringLiteral("TColor"));
    QTest::keyClick(Box("WriteMethod"), Qt::Key_Space);
    QTest::keyClick(Edit("DataType"), Qt::Key_Return);
  });
  EXPECT_EQ(run.result, QDialog::Accepted);

  const auto paste = [&](TextTemplate verb) {
    GeneratedText text;
    verb(dialog_->Description(), text);
    DeliverText(text.Text());
    return std::string(text.Text());
  };
  EXPECT_EQ(paste(EmitStorageField), "   FColor : TColor;\r\n");
  EXPECT_EQ(paste(EmitPropertyDeclaration),
            "   Property Color : TColor Read FColor Write SetColor;\r\n");
  QString text = window.Editor()->toPlainText();
  text.insert(window.Editor()->textCursor().position(), QLatin1Char('|'));
  EXPECT_EQ(text, QStringLiteral("unit   FColor : TColor;\n"
                                 "   Property Color : TColor Read FColor Write SetColor;\n|"));
}

// What an edit holds, and the ShortText every reader of the description gets from it.
struct EditReading {
  std::string name;
  QString held;
  std::string read;
};

std::vector<EditReading> EditReadings() {
  std::vector<EditReading> rows = {
      {"Empty", "", ""},
      {"Plain", "TGauge", "TGauge"},
      {"CodePageCharacters", QStringLiteral("\u00e9\u20ac\u00ff"), "\xe9\x80\xff"},
      {"OutsideTheCodePageReadsAsQuestionMarks", QStringLiteral("\u0394x\u4e2d"), "?x?"},
      {"SurrogatePairIsOneCharacter", QStringLiteral("a\U0001F600b"), "a?b"},
      {"ThreeHundredCharacters", QString(255, 'a') + QString(45, 'b'), std::string(255, 'a')},
      {"ThreeHundredWideCharacters", QString(300, QChar(0x00e9)), std::string(255, '\xe9')},
      {"ThreeHundredSurrogatePairs", QStringLiteral("\U0001F600").repeated(300),
       std::string(255, '?')},
      // Past the edit's usual limit of 32767: the edit limits nothing itself.
      {"FortyThousandCharacters", QString(40000, 'z'), std::string(255, 'z')},
  };
  for (const int length : {254, 255, 256}) {
    rows.push_back({"Length" + std::to_string(length), QString(length, 'q'),
                    std::string(std::min(length, 255), 'q')});
  }
  return rows;
}

TEST_F(PropertyDialog, EachEditIsReadAsAShortTextOfItsFirst255Characters) {
  const struct {
    const char* edit;
    ShortText PropertyDescription::*read;
  } readers[] = {{"ClassName", &PropertyDescription::ClassName},
                 {"PropertyName", &PropertyDescription::PropertyName},
                 {"DataType", &PropertyDescription::DataType},
                 {"ArrayIndex", &PropertyDescription::ArrayIndex},
                 {"Default", &PropertyDescription::Default},
                 {"Index", &PropertyDescription::Index}};
  for (const EditReading& row : EditReadings()) {
    for (const auto& reader : readers) {
      Edit(reader.edit)->setText(row.held);
      EXPECT_EQ(Edit(reader.edit)->text(), row.held) << row.name << " in " << reader.edit;
      EXPECT_EQ((dialog_->Description().*reader.read).ToString(), row.read)
          << row.name << " in " << reader.edit;
    }
  }
}

TEST_F(PropertyDialog, ABoxCountsOnlyWhenChecked) {
  const struct {
    Qt::CheckState state;
    bool counts;
  } states[] = {{Qt::Unchecked, false}, {Qt::PartiallyChecked, false}, {Qt::Checked, true}};
  for (const auto& state : states) {
    for (QCheckBox* box : {Box("ReadMethod"), Box("WriteMethod")}) {
      box->setTristate(true);
      box->setCheckState(state.state);
    }
    EXPECT_EQ(dialog_->Description().ReadMethod, state.counts) << state.state;
    EXPECT_EQ(dialog_->Description().WriteMethod, state.counts) << state.state;
  }
}

// Typing or pasting into an edit: characters the module's 8-bit text cannot carry are refused,
// with the desktop's beep, so that what an edit shows is what the verbs generate.
struct InputCase {
  const char* name;
  bool paste;     // pasted with Ctrl+V, or typed as one key event per character
  QString input;  // a character beyond U+FFFF is one key event, as a keyboard sends it
  QString shown;  // what the edit then holds, after "ab"
  int refusals;
};

std::vector<InputCase> InputCases() {
  return {
      {"TypedPlain", false, QStringLiteral("TGauge"), QStringLiteral("abTGauge"), 0},
      {"TypedCodePage", false, QStringLiteral("Caf\u00e9 \u20ac\u0178"),
       QStringLiteral("abCaf\u00e9 \u20ac\u0178"), 0},
      {"TypedCyrillic", false, QStringLiteral("\u0426\u0432\u0435\u0442"), QStringLiteral("ab"), 4},
      {"TypedEmoji", false, QStringLiteral("x\U0001F600y"), QStringLiteral("abxy"), 1},
      // A control character is no typing at all: the edit ignores the key without a refusal.
      {"TypedControl", false, QStringLiteral("\u0080"), QStringLiteral("ab"), 0},
      {"PastedCodePage", true, QStringLiteral("\u00ff\u2122 I : Integer"),
       QStringLiteral("ab\u00ff\u2122 I : Integer"), 0},
      {"PastedCyrillic", true, QStringLiteral("TColor\u0426"), QStringLiteral("ab"), 1},
      {"PastedEmoji", true, QStringLiteral("\U0001F600"), QStringLiteral("ab"), 1},
      {"PastedZero", true, QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"),
       QStringLiteral("ab"), 1},
  };
}

void Type(QLineEdit* edit, const QString& text) {
  for (const char32_t code : text.toUcs4()) {
    const QString key = QString::fromUcs4(&code, 1);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, key);
    QApplication::sendEvent(edit, &release);
  }
}

TEST_F(PropertyDialog, EditsRefuseWhatTheModulesTextCannotCarry) {
  for (const InputCase& c : InputCases()) {
    for (const char* name : kEdits) {
      QLineEdit* edit = Edit(name);
      edit->setText(QStringLiteral("ab"));
      edit->setFocus();
      QSignalSpy refused(edit, &QLineEdit::inputRejected);
      if (c.paste) {
        QGuiApplication::clipboard()->setText(c.input);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
      } else {
        Type(edit, c.input);
      }
      EXPECT_EQ(edit->text(), c.shown) << c.name << " in " << name;
      EXPECT_EQ(refused.count(), c.refusals) << c.name << " in " << name;
    }
  }
}

// The dialog is shown and closed 100,000 times in one process; after a warm-up, resident memory
// stays within 1 MiB.
TEST_F(PropertyDialog, ShowingItLeavesNothingBehind) {
  const auto show_and_close = [this](int times) {
    for (int i = 0; i < times; ++i) {
      QTimer::singleShot(0, dialog_, [this] { dialog_->done(QDialog::Accepted); });
      dialog_->ShowModal();
    }
  };
  show_and_close(1'000);
  const long before = ResidentKib();
  show_and_close(100'000);
  const long growth = ResidentKib() - before;
  RecordProperty("resident_growth_kib", std::to_string(growth));
  if (kResidentMemoryCounts) {
    EXPECT_LE(growth, 1024);
  }
}

}  // namespace
}  // namespace quorvel
