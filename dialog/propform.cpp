// SPDX-License-Identifier: MIT
#include "dialog/propform.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QValidator>
#include <QWindow>
#include <limits>
#include <memory>

#include "codepage/code_page.h"
#include "platform/platform.h"
#include "sdk/host_contract.h"
#include "sdk/version.h"

// The dialog keeps its name outside the namespace (its window class); what it uses is inside.
using namespace quorvel;

namespace {

constexpr int kDesignDpi = 96;
constexpr int kDesignFontPixels = 13;
constexpr QPoint kScreenPosition{12, 174};  // as designed; not scaled
constexpr QSize kClientSize{261, 276};

enum class Kind { Label, CheckBox, Edit, OkButton };

struct ControlLayout {
  const char* name;
  Kind kind;
  QRect geometry;  // client pixels at 96 dpi
  const char* caption;
  const char* hint;
};

// The form, in layout order. Controls that take the focus appear in tab order.
// clang-format off
constexpr ControlLayout kForm[] = {
    {"Label1",          Kind::Label,    {8, 16, 41, 16},     "Class:",                   nullptr},
    {"Label2",          Kind::Label,    {8, 46, 59, 16},     "Property:",                nullptr},
    {"Label3",          Kind::Label,    {8, 77, 70, 16},     "Data Type:",               nullptr},
    {"Label4",          Kind::Label,    {8, 107, 78, 16},    "Array Index:",             nullptr},
    {"Label5",          Kind::Label,    {8, 138, 50, 16},    "Default:",                 nullptr},
    {"Label6",          Kind::Label,    {8, 168, 40, 16},    "Index:",                   nullptr},
    {"Label7",          Kind::Label,    {8, 235, 133, 16},   "Quorvel add-in",           nullptr},
    {"Label8",          Kind::Label,    {8, 251, 114, 16},   "Version " QUORVEL_VERSION, nullptr},
    {kReadMethodBox,    Kind::CheckBox, {8, 208, 121, 17},   "Read Method",
     "Click if you want a seperate read method."},
    {kWriteMethodBox,   Kind::CheckBox, {136, 208, 121, 17}, "Write Method",
     "Click if you want a seperate write method."},
    {kClassNameEdit,    Kind::Edit,     {88, 8, 161, 24},    nullptr,
     "Class name of the component."},
    {kPropertyNameEdit, Kind::Edit,     {88, 40, 161, 24},   nullptr, "Name of property to add."},
    {kDataTypeEdit,     Kind::Edit,     {88, 72, 161, 24},   nullptr, "Data type of the property"},
    {kArrayIndexEdit,   Kind::Edit,     {88, 104, 161, 24},  nullptr, "Index for array properties"},
    {kDefaultEdit,      Kind::Edit,     {88, 136, 161, 24},  nullptr,
     "Default value of the property"},
    {kIndexEdit,        Kind::Edit,     {88, 168, 161, 24},  nullptr,
     "Index number for index'ed properties."},
    {"BitBtn1",         Kind::OkButton, {160, 235, 89, 33},  "OK",                       nullptr},
};
// clang-format on

// Each edit's caption is the label on its row: a screen reader names the edit by it.
struct CaptionedEdit {
  const char* label;
  const char* edit;
};
constexpr CaptionedEdit kCaptionedEdits[] = {
    {"Label1", kClassNameEdit},  {"Label2", kPropertyNameEdit}, {"Label3", kDataTypeEdit},
    {"Label4", kArrayIndexEdit}, {"Label5", kDefaultEdit},      {"Label6", kIndexEdit},
};

// Refuses what the module's 8-bit, zero-terminated text cannot carry: characters outside code
// page 1252, and U+0000, which would end the generated text there. So what an edit shows is
// always what the verbs generate.
class AnsiValidator final : public QValidator {
 public:
  using QValidator::QValidator;

  State validate(QString& input, int&) const override {
    if (input.contains(QChar(u'\0')) || !FitsAnsi(input)) return Invalid;
    return Acceptable;
  }
};

// Rounded like the system's MulDiv, so a scaled layout matches the class library's.
int Scale(int value, int dpi) {
  return (value * dpi + kDesignDpi / 2) / kDesignDpi;
}

QRect Scale(const QRect& r, int dpi) {
  return {Scale(r.x(), dpi), Scale(r.y(), dpi), Scale(r.width(), dpi), Scale(r.height(), dpi)};
}

QFont FormFont(int dpi) {
  const bool has_system =
      QFontDatabase::families().contains(QStringLiteral("System"), Qt::CaseInsensitive);
  QFont font = has_system ? QFont(QStringLiteral("System")) : QGuiApplication::font();
  font.setPixelSize(Scale(kDesignFontPixels, dpi));
  font.setBold(false);
  font.setItalic(false);
  return font;
}

// The class library's OK glyph: a green check mark.
QIcon CheckMarkGlyph() {
  QPixmap glyph(18, 18);
  glyph.fill(Qt::transparent);
  QPainter painter(&glyph);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0, 128, 0), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath tick;
  tick.moveTo(3, 9.5);
  tick.lineTo(7, 13.5);
  tick.lineTo(15, 4);
  painter.drawPath(tick);
  return QIcon(glyph);
}

// The class library's labels size themselves to their captions: the stored size is only what the
// designer saw, and in another font or at another dpi a caption may need more. A label grows to
// the right and down, from where it stands, and never shrinks below its stored size.
void FitToCaption(QLabel& label) {
  label.resize(label.size().expandedTo(label.sizeHint()));
}

QWidget* CreateControl(const ControlLayout& layout, QWidget* form) {
  const QString caption = QString::fromLatin1(layout.caption);
  switch (layout.kind) {
    case Kind::Label: {
      // Label text stands at the top of its box, a little below the text of its edit.
      auto* label = new QLabel(caption, form);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case Kind::CheckBox:
      return new QCheckBox(caption, form);
    case Kind::Edit: {
      auto* edit = new QLineEdit(form);
      edit->setValidator(new AnsiValidator(edit));
      // The desktop's beep for a refused key or paste.
      QObject::connect(edit, &QLineEdit::inputRejected, edit, [] { QApplication::beep(); });
      return edit;
    }
    case Kind::OkButton: {
      auto* button = new QPushButton(CheckMarkGlyph(), caption, form);
      button->setDefault(true);
      QObject::connect(button, &QPushButton::clicked, form,
                       [form] { static_cast<QDialog*>(form)->accept(); });
      return button;
    }
  }
  return nullptr;
}

}  // namespace

TQuorvel::TQuorvel(int logicalDpi) : dpi_(logicalDpi) {
  setObjectName(QStringLiteral("Quorvel"));
  setWindowTitle(QStringLiteral("Quorvel"));
  // A fixed dialog frame with the system menu's close and nothing else.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(Scale(kClientSize.width(), logicalDpi), Scale(kClientSize.height(), logicalDpi));
  move(kScreenPosition);

  QWidget* previous = nullptr;
  for (const ControlLayout& layout : kForm) {
    QWidget* control = CreateControl(layout, this);
    control->setObjectName(QString::fromLatin1(layout.name));
    control->setGeometry(Scale(layout.geometry, logicalDpi));
    if (layout.hint != nullptr) control->setToolTip(QString::fromLatin1(layout.hint));
    if (qobject_cast<QLabel*>(control) != nullptr) continue;
    if (previous != nullptr) setTabOrder(previous, control);
    previous = control;
  }
  static_assert(kEdits == kDescriptionEdits.size());
  for (int slot = 0; slot < kEdits; ++slot) {
    edits_[slot] = findChild<QLineEdit*>(QString::fromLatin1(kDescriptionEdits[slot]));
    // Only the first 255 characters count, but the edit itself holds any length.
    edits_[slot]->setMaxLength(std::numeric_limits<int>::max());
  }
  read_method_ = findChild<QCheckBox*>(QString::fromLatin1(kReadMethodBox));
  write_method_ = findChild<QCheckBox*>(QString::fromLatin1(kWriteMethodBox));
  for (const CaptionedEdit& pair : kCaptionedEdits) {
    findChild<QLabel*>(QString::fromLatin1(pair.label))
        ->setBuddy(findChild<QLineEdit*>(QString::fromLatin1(pair.edit)));
  }
  KeepDescription();
  // Settled once the host has painted something, so that the first showing finds it done.
  QCoreApplication::instance()->installEventFilter(this);
}

int TQuorvel::ShowModal() {
  BelongTo(QApplication::activeWindow());
  const int result = exec();
  BelongTo(nullptr);
  ForgetFocusTracking();
  return result;
}

// Tells the window manager which window the dialog belongs to (none: null), so that it is kept
// above that window and minimised and restored with it: a modal dialog minimised on its own would
// leave its window looking frozen. Only the native window is tied: as a parent widget, the
// editor window would delete the add-in's dialog with itself.
void TQuorvel::BelongTo(QWidget* window) {
  QWindow* owner = window != nullptr && window != this ? window->windowHandle() : nullptr;
  if (owner == nullptr && windowHandle() == nullptr) return;
  create();  // the native window, when the dialog has none yet
  windowHandle()->setTransientParent(owner);
}

// Every activation of a window connects its focusObjectChanged signal to the application. When
// the hidden dialog stays the focus window (no other window took the focus, as in batch runs),
// the next showing activates it again and adds a connection without dropping the last one:
// about a hundred bytes per showing, in a window that lives as long as the module. The dialog
// is hidden now; its next activation connects afresh, and a window that takes the focus from
// it finds nothing left to disconnect.
void TQuorvel::ForgetFocusTracking() {
  if (QWindow* window = windowHandle()) {
    QObject::disconnect(window, &QWindow::focusObjectChanged, QCoreApplication::instance(),
                        nullptr);
  }
}

ShortText TQuorvel::EditText(EditSlot slot) const {
  // Each character takes one byte, so 255 code points (at most 510 UTF-16 units) suffice.
  const QString head = edits_[slot]->text().left(2 * static_cast<int>(ShortText::kCapacity));
  return ShortText(UnicodeToAnsi(head));
}

const PropertyDescription& TQuorvel::Description() const {
  return description_;
}

// Every change of a control, by the user or by a program, passes through here, so the
// description a verb reads is always what the controls hold.
void TQuorvel::KeepDescription() {
  static constexpr ShortText PropertyDescription::*kFields[kEdits] = {
      &PropertyDescription::ClassName, &PropertyDescription::PropertyName,
      &PropertyDescription::DataType,  &PropertyDescription::ArrayIndex,
      &PropertyDescription::Default,   &PropertyDescription::Index};
  for (int slot = 0; slot < kEdits; ++slot) {
    const auto edit_slot = static_cast<EditSlot>(slot);
    description_.*kFields[slot] = EditText(edit_slot);
    connect(edits_[slot], &QLineEdit::textChanged, this,
            [this, edit_slot] { description_.*kFields[edit_slot] = EditText(edit_slot); });
  }
  // A partly checked box counts as clear.
  const auto keep_boxes = [this] {
    description_.ReadMethod = read_method_->checkState() == Qt::Checked;
    description_.WriteMethod = write_method_->checkState() == Qt::Checked;
  };
  keep_boxes();
  for (QCheckBox* box : {read_method_, write_method_}) {
    connect(box, &QCheckBox::stateChanged, this, keep_boxes);
  }
}

void TQuorvel::keyPressEvent(QKeyEvent* event) {
  // There is no cancel button, so Escape does nothing.
  if (event->matches(QKeySequence::Cancel) || event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The form's font and the labels' sizes are settled when the dialog is first polished, just
// before its first showing, not when the module loads: resolving the font and measuring the
// captions in it take longer than making every control, and the host's window is waiting for
// its first paint then. Anything that shows the dialog polishes it first; the request to
// polish that every new window posts to itself is left to that.
bool TQuorvel::event(QEvent* event) {
  if (event->type() == QEvent::PolishRequest && !form_fitted_) return true;
  if (event->type() == QEvent::Polish) FitForm();
  return QDialog::event(event);
}

// The first paint of any window: the host is up, and the form's font can be resolved and its
// labels fitted in the idle time after it, before a user can reach for Set Properties....
bool TQuorvel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint) {
    QCoreApplication::instance()->removeEventFilter(this);
    QTimer::singleShot(0, this, [this] { ensurePolished(); });
  }
  return QDialog::eventFilter(watched, event);
}

void TQuorvel::FitForm() {
  if (form_fitted_) return;
  form_fitted_ = true;
  setFont(FormFont(dpi_));
  for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) FitToCaption(*label);
}

void TQuorvel::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The style marks the focus only after a focus move by key, and a mouse press clears that;
  // on showing the user has had no chance to make one, so without this the focused control
  // looks like no control has the focus. So on every showing, not only the first.
  setAttribute(Qt::WA_KeyboardFocusChange);
  if (shown_before_) return;
  shown_before_ = true;
  read_method_->setFocus(Qt::OtherFocusReason);
}

namespace quorvel {

int ScreenLogicalDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return kDesignDpi;
  return qRound(screen->logicalDotsPerInch());
}

TQuorvel* CreatePropertyDialog(TApplication& owner) {
  auto dialog = std::make_unique<TQuorvel>(ScreenLogicalDpi());
  TQuorvel* created = dialog.get();
  owner.Own(std::move(dialog));
  return created;
}

}  // namespace quorvel
