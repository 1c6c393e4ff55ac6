// SPDX-License-Identifier: MIT
// The property dialog's form: every control where the table puts it, at every dpi, with its
// caption, its hint and its place in the tab order.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <ostream>
#include <string>
#include <vector>

#include "tests/dialog/propform_fixture.h"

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

}  // namespace
}  // namespace quorvel
