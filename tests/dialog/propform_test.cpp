// SPDX-License-Identifier: MIT
#include "dialog/propform.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "delivery/delivery.h"
#include "generator/generator.h"
#include "host/editor/edit_window.h"
#include "platform/platform.h"
#include "sdk/host_contract.h"
#include "tests/resident_memory.h"

namespace quorvel {
namespace {

// The form as designed, and as it must come out at 120, 144 and 192 dpi (every value times 1.25,
// 1.5 and 2, rounded half up). A label may grow from there to hold its caption.
struct Control {
  const char* name;
  const char* kind;  // the widget's Qt class
  QRect at96;
  QRect at120;
  QRect at144;
  QRect at192;
  const char* caption;  // null: none
  const char* hint;     // null: none
};

// clang-format off
const Control kForm[] = {
    {"Label1",       "QLabel",      {8, 16, 41, 16},     {10, 20, 51, 20},
     {12, 24, 62, 24},    {16, 32, 82, 32},     "Class:", nullptr},
    {"Label2",       "QLabel",      {8, 46, 59, 16},     {10, 58, 74, 20},
     {12, 69, 89, 24},    {16, 92, 118, 32},    "Property:", nullptr},
    {"Label3",       "QLabel",      {8, 77, 70, 16},     {10, 96, 88, 20},
     {12, 116, 105, 24},  {16, 154, 140, 32},   "Data Type:", nullptr},
    {"Label4",       "QLabel",      {8, 107, 78, 16},    {10, 134, 98, 20},
     {12, 161, 117, 24},  {16, 214, 156, 32},   "Array Index:", nullptr},
    {"Label5",       "QLabel",      {8, 138, 50, 16},    {10, 173, 63, 20},
     {12, 207, 75, 24},   {16, 276, 100, 32},   "Default:", nullptr},
    {"Label6",       "QLabel",      {8, 168, 40, 16},    {10, 210, 50, 20},
     {12, 252, 60, 24},   {16, 336, 80, 32},    "Index:", nullptr},
    {"Label7",       "QLabel",      {8, 235, 133, 16},   {10, 294, 166, 20},
     {12, 353, 200, 24},  {16, 470, 266, 32},   "Quorvel add-in", nullptr},
    {"Label8",       "QLabel",      {8, 251, 114, 16},   {10, 314, 143, 20},
     {12, 377, 171, 24},  {16, 502, 228, 32},   "Version 1.0.0", nullptr},
    {"ReadMethod",   "QCheckBox",   {8, 208, 121, 17},   {10, 260, 151, 21},
     {12, 312, 182, 26},  {16, 416, 242, 34},
     "Read Method", "Click if you want a seperate read method."},
    {"WriteMethod",  "QCheckBox",   {136, 208, 121, 17}, {170, 260, 151, 21},
     {204, 312, 182, 26}, {272, 416, 242, 34},
     "Write Method", "Click if you want a seperate write method."},
    {"ClassName",    "QLineEdit",   {88, 8, 161, 24},    {110, 10, 201, 30},
     {132, 12, 242, 36},  {176, 16, 322, 48},
     nullptr, "Class name of the component."},
    {"PropertyName", "QLineEdit",   {88, 40, 161, 24},   {110, 50, 201, 30},
     {132, 60, 242, 36},  {176, 80, 322, 48},
     nullptr, "Name of property to add."},
    {"DataType",     "QLineEdit",   {88, 72, 161, 24},   {110, 90, 201, 30},
     {132, 108, 242, 36}, {176, 144, 322, 48},
     nullptr, "Data type of the property"},
    {"ArrayIndex",   "QLineEdit",   {88, 104, 161, 24},  {110, 130, 201, 30},
     {132, 156, 242, 36}, {176, 208, 322, 48},
     nullptr, "Index for array properties"},
    {"Default",      "QLineEdit",   {88, 136, 161, 24},  {110, 170, 201, 30},
     {132, 204, 242, 36}, {176, 272, 322, 48},
     nullptr, "Default value of the property"},
    {"Index",        "QLineEdit",   {88, 168, 161, 24},  {110, 210, 201, 30},
     {132, 252, 242, 36}, {176, 336, 322, 48},
     nullptr, "Index number for index'ed properties."},
    {"BitBtn1",      "QPushButton", {160, 235, 89, 33},  {200, 294, 111, 41},
     {240, 353, 134, 50}, {320, 470, 178, 66},
     "OK", nullptr},
};
// clang-format on

const std::vector<QString> kTabOrder = {"ReadMethod",   "WriteMethod", "ClassName",
                                        "PropertyName", "DataType",    "ArrayIndex",
                                        "Default",      "Index",       "BitBtn1"};

const auto& kEdits = kDescriptionEdits;

QString Caption(const QWidget* widget) {
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  return {};
}

std::string Shown(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
         "x" + std::to_string(r.height());
}

// A control stands exactly where the table puts it, except that a label grows from there, right
// and down, as far as its caption needs and no further: no caption is clipped, in any font.
void ExpectPlaced(const QWidget& widget, const QRect& designed) {
  const auto* label = qobject_cast<const QLabel*>(&widget);
  if (label == nullptr) {
    EXPECT_EQ(widget.geometry(), designed);
    return;
  }
  const QFontMetrics metrics(label->font());
  const QString caption = label->text();
  // Where the label lays its caption out, and where the glyphs' ink falls.
  const QRect laid_out =
      metrics.boundingRect(QRect(0, 0, 10'000, 10'000), Qt::AlignLeft | Qt::AlignTop, caption);
  const QRect ink = metrics.boundingRect(caption).translated(0, metrics.ascent());
  EXPECT_TRUE(label->rect().contains(laid_out))
      << Shown(label->rect()) << " clips " << Shown(laid_out);
  EXPECT_TRUE(label->rect().contains(ink))
      << Shown(label->rect()) << " clips the ink " << Shown(ink);
  EXPECT_EQ(label->geometry(),
            QRect(designed.topLeft(), designed.size().expandedTo(laid_out.size())));
}

// The result RunModal closes a dialog with when the action left it open, so that a failing
// test cannot hang in the modal loop.
constexpr int kLeftOpen = 99;

struct ModalRun {
  int result;
  bool stayed_open;  // still visible after the action
};

// Shows the dialog modally, runs the action inside its loop, and reports how it ended.
ModalRun RunModal(TQuorvel& dialog, const std::function<void()>& action) {
  bool stayed_open = false;
  QTimer::singleShot(0, &dialog, [&] {
    // Keys go to the focus, which a window has only once it is active.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    action();
    stayed_open = dialog.isVisible();
    if (stayed_open) dialog.done(kLeftOpen);
  });
  const int result = dialog.ShowModal();
  return {result, stayed_open};
}

QString FocusName() {
  const QWidget* focus = QApplication::focusWidget();
  return focus == nullptr ? QStringLiteral("(none)") : focus->objectName();
}

// The dialog as the module makes it: owned by the application object, which has hints on.
class PropertyDialog : public testing::Test {
 protected:
  void SetUp() override {
    StartClassLibrary();
    dialog_ = CreatePropertyDialog(*Application());
  }
  void TearDown() override { StopClassLibrary(); }

  QLineEdit* Edit(const char* name) const {
    return dialog_->findChild<QLineEdit*>(QString::fromLatin1(name));
  }
  QCheckBox* Box(const char* name) const {
    return dialog_->findChild<QCheckBox*>(QString::fromLatin1(name));
  }

  TQuorvel* dialog_ = nullptr;
};

TEST_F(PropertyDialog, IsCreatedHiddenAndDestroyedWithItsOwner) {
  const QPointer<TQuorvel> dialog(dialog_);
  EXPECT_STREQ(dialog_->metaObject()->className(), "TQuorvel");
  EXPECT_FALSE(dialog_->isVisible());
  EXPECT_EQ(dialog_->parent(), nullptr);
  StopClassLibrary();
  EXPECT_TRUE(dialog.isNull());
}

// The form's font and its labels' sizes are settled by its first showing (not by its creation,
// when the host is still starting): the tests of what it shows look while it is up.
TEST_F(PropertyDialog, FormPropertiesAreAsDesigned) {
  RunModal(*dialog_, [] {});
  EXPECT_EQ(dialog_->windowTitle(), QStringLiteral("Quorvel"));
  EXPECT_EQ(dialog_->size(), QSize(261, 276));
  EXPECT_EQ(dialog_->minimumSize(), QSize(261, 276));
  EXPECT_EQ(dialog_->maximumSize(), QSize(261, 276));
  EXPECT_EQ(dialog_->pos(), QPoint(12, 174));

  const Qt::WindowFlags flags = dialog_->windowFlags();
  EXPECT_EQ(dialog_->windowType(), Qt::Dialog);
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));

  const bool has_system =
      QFontDatabase::families().contains(QStringLiteral("System"), Qt::CaseInsensitive);
  const QFont font = dialog_->font();
  EXPECT_EQ(font.family(), has_system ? QStringLiteral("System") : QApplication::font().family());
  EXPECT_EQ(font.pixelSize(), 13);
  EXPECT_FALSE(font.bold());
  EXPECT_FALSE(font.italic());
}

TEST_F(PropertyDialog, ControlsAreTheFormTable) {
  EXPECT_EQ(dialog_->findChildren<QWidget*>().size(), std::size(kForm));
  // As Set Properties... shows it, the first time.
  RunModal(*dialog_, [&] {
    for (const Control& row : kForm) {
      SCOPED_TRACE(row.name);
      const auto* widget = dialog_->findChild<QWidget*>(QString::fromLatin1(row.name));
      ASSERT_NE(widget, nullptr);
      EXPECT_STREQ(widget->metaObject()->className(), row.kind);
      EXPECT_EQ(widget->parentWidget(), dialog_);
      ExpectPlaced(*widget, row.at96);
      EXPECT_EQ(Caption(widget), QString::fromLatin1(row.caption));
      EXPECT_EQ(widget->toolTip(), QString::fromLatin1(row.hint));
      EXPECT_EQ(widget->font().pixelSize(), 13);
    }
  });
  // Initially all edits are empty and both boxes clear.
  for (const char* edit : kEdits) EXPECT_EQ(Edit(edit)->text(), QString()) << edit;
  EXPECT_FALSE(Box("ReadMethod")->isChecked());
  EXPECT_FALSE(Box("WriteMethod")->isChecked());

  const auto* ok = dialog_->findChild<QPushButton*>(QStringLiteral("BitBtn1"));
  EXPECT_TRUE(ok->isDefault());
  EXPECT_FALSE(ok->icon().isNull());  // the check-mark glyph
}

TEST_F(PropertyDialog, TabOrderIsTheTableOrderAndLabelsTakeNoFocus) {
  std::vector<QString> order;
  for (QWidget* w = dialog_->nextInFocusChain(); w != dialog_; w = w->nextInFocusChain()) {
    if (w->focusPolicy() & Qt::TabFocus) order.push_back(w->objectName());
  }
  EXPECT_EQ(order, kTabOrder);
  for (const QLabel* label : dialog_->findChildren<QLabel*>()) {
    EXPECT_EQ(label->focusPolicy(), Qt::NoFocus) << label->objectName().toStdString();
  }
}

// A screen reader names each edit by the caption on its row, and each box and the button by its
// own caption, as shown.
TEST_F(PropertyDialog, ScreenReadersNameEachControlByItsCaption) {
  const struct {
    const char* control;
    const char* name;
  } names[] = {
      {"ClassName", "Class:"},        {"PropertyName", "Property:"},   {"DataType", "Data Type:"},
      {"ArrayIndex", "Array Index:"}, {"Default", "Default:"},         {"Index", "Index:"},
      {"ReadMethod", "Read Method"},  {"WriteMethod", "Write Method"}, {"BitBtn1", "OK"},
  };
  for (const auto& row : names) {
    QWidget* widget = dialog_->findChild<QWidget*>(QString::fromLatin1(row.control));
    ASSERT_NE(widget, nullptr) << row.control;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(accessible, nullptr) << row.control;
    EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromLatin1(row.name)) << row.control;
  }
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

// The layout is scaled at creation by the screen's logical dpi; the screen position is not. At
// 144 dpi the stored widths of "Array Index:" and "Default:" are too small for their captions.
struct Scaling {
  int dpi;
  QRect Control::*rect;
  QSize client;
  int font_pixels;
};

void PrintTo(const Scaling& scaling, std::ostream* out) {
  *out << scaling.dpi << " dpi";
}

class ScaledDialog : public testing::TestWithParam<Scaling> {};

TEST_P(ScaledDialog, ScalesEveryRectAndTheFontButNotThePosition) {
  const Scaling& scaling = GetParam();
  TQuorvel dialog(scaling.dpi);
  dialog.show();
  EXPECT_EQ(dialog.size(), scaling.client);
  EXPECT_EQ(dialog.minimumSize(), scaling.client);
  EXPECT_EQ(dialog.maximumSize(), scaling.client);
  EXPECT_EQ(dialog.pos(), QPoint(12, 174));
  EXPECT_EQ(dialog.font().pixelSize(), scaling.font_pixels);
  for (const Control& row : kForm) {
    SCOPED_TRACE(row.name);
    const auto* widget = dialog.findChild<QWidget*>(QString::fromLatin1(row.name));
    ASSERT_NE(widget, nullptr);
    ExpectPlaced(*widget, row.*scaling.rect);
    EXPECT_EQ(widget->font().pixelSize(), scaling.font_pixels);
  }
}

INSTANTIATE_TEST_SUITE_P(Dpi, ScaledDialog,
                         testing::Values(Scaling{96, &Control::at96, {261, 276}, 13},
                                         Scaling{120, &Control::at120, {326, 345}, 16},
                                         Scaling{144, &Control::at144, {392, 414}, 20},
                                         Scaling{192, &Control::at192, {522, 552}, 26}),
                         [](const testing::TestParamInfo<Scaling>& info) {
                           return "At" + std::to_string(info.param.dpi);
                         });

// What a tool-tip request on the control shows, "" when nothing.
QString HintShownFor(QWidget* widget) {
  // A tip still fading out would read as shown.
  QToolTip::hideText();
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
  const QPoint centre = widget->rect().center();
  QHelpEvent request(QEvent::ToolTip, centre, widget->mapToGlobal(centre));
  QApplication::sendEvent(widget, &request);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST_F(PropertyDialog, HintsShowWhileTheApplicationHasHintsOn) {
  dialog_->show();
  ASSERT_TRUE(Application()->ShowHint());
  for (const Control& row : kForm) {
    QWidget* widget = dialog_->findChild<QWidget*>(QString::fromLatin1(row.name));
    EXPECT_EQ(HintShownFor(widget), QString::fromLatin1(row.hint)) << row.name;
  }

  Application()->SetShowHint(false);
  for (const Control& row : kForm) {
    QWidget* widget = dialog_->findChild<QWidget*>(QString::fromLatin1(row.name));
    EXPECT_EQ(HintShownFor(widget), QString()) << row.name;
  }
  Application()->SetShowHint(true);
  EXPECT_EQ(HintShownFor(Edit("ClassName")), QStringLiteral("Class name of the component."));
  QToolTip::hideText();
  dialog_->hide();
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
