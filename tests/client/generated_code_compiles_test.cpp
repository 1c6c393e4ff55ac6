// SPDX-License-Identifier: MIT
// What the four paste verbs write must be Object Pascal a compiler accepts: each fragment is
// pasted through the host's editor at the caret of its section of one unit, and Free Pascal in
// Delphi mode compiles that unit unchanged.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <ostream>
#include <string>

#include "host/editor/edit_window.h"
#include "tests/client/loaded_module.h"
#include "tests/property_dialog.h"

namespace quorvel {
namespace {

struct PropertyShape {
  const char* name;
  const char* class_name;
  const char* property_name;
  const char* data_type;
  const char* array_index;
  const char* default_value;
  const char* index;
  bool read_method;
  bool write_method;
  const char* declaration_section;  // an array property cannot be published
  const char* access;               // the property as the unit reads and writes it
};

const PropertyShape kShapes[] = {
    {"PlainFieldAccess", "TGauge", "Color", "TColor", "", "", "", false, false, "  published\n",
     "Color"},
    {"ReadMethodOnly", "TGauge", "Color", "TColor", "", "", "", true, false, "  published\n",
     "Color"},
    {"WriteMethodOnly", "TLabelled", "Caption", "String", "", "", "", false, true, "  published\n",
     "Caption"},
    {"BothMethods", "TGauge", "Color", "TColor", "", "", "", true, true, "  published\n", "Color"},
    {"WithIndex", "TGauge", "Color", "TColor", "", "", "3", true, true, "  published\n", "Color"},
    {"WithArrayParameters", "TGrid", "Cell", "TColor", "Row, Column : Integer", "", "", true, true,
     "  public\n", "Cell[1, 2]"},
    // A key that is not an Integer: the compiler then rejects the index parameter in the wrong
    // place among the write method's parameters.
    {"WithIndexAndArrayParameters", "TGauge", "Color", "TColor", "Key : String", "", "3", true,
     true, "  public\n", "Color['x']"},
    {"WithDefault", "TDial", "Level", "Integer", "", "5", "", true, true, "  published\n", "Level"},
};

void PrintTo(const PropertyShape& shape, std::ostream* out) {
  *out << shape.name;
}

// The unit before any paste: one class with empty sections, and a use of the property so that a
// missing declaration fails to compile as well.
QString UnitSkeleton(const PropertyShape& shape) {
  return QStringLiteral(
             "unit Shape;\n"
             "\n"
             "{$M+}\n"
             "\n"
             "interface\n"
             "\n"
             "type\n"
             "  TColor = type Integer;\n"
             "\n"
             "  %1 = class\n"
             "  private\n"
             "  protected\n"
             "  public\n"
             "  published\n"
             "  end;\n"
             "\n"
             "implementation\n"
             "\n"
             "procedure Exercise(Instance : %1);\n"
             "begin\n"
             "  Instance.%2 := Instance.%2;\n"
             "end;\n"
             "\n"
             "end.\n")
      .arg(QLatin1String(shape.class_name), QLatin1String(shape.access));
}

QWidget* PropertyDialog() {
  QWidget* found = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qstrcmp(widget->metaObject()->className(), kPropertyDialogClass) != 0) continue;
    if (found != nullptr) ADD_FAILURE() << "more than one property dialog";
    found = widget;
  }
  return found;
}

StoredDescription Typed(const PropertyShape& shape) {
  StoredDescription d;
  d.class_name = shape.class_name;
  d.property_name = shape.property_name;
  d.data_type = shape.data_type;
  d.array_index = shape.array_index;
  d.default_value = shape.default_value;
  d.index = shape.index;
  d.read_method = shape.read_method;
  d.write_method = shape.write_method;
  return d;
}

void PlaceCaretAfter(QPlainTextEdit& editor, const char* line) {
  const QString marker = QLatin1String(line);
  const qsizetype at = editor.toPlainText().indexOf(marker);
  ASSERT_GE(at, 0) << "no line " << line;
  QTextCursor cursor = editor.textCursor();
  cursor.setPosition(static_cast<int>(at + marker.size()));
  editor.setTextCursor(cursor);
}

struct Compilation {
  int exit_code;
  QString output;
};

Compilation CompileUnit(const QString& fpc, const QString& folder, const QString& unit) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  // Object and unit files stay beside the source, in the temporary folder.
  process.start(fpc, {QStringLiteral("-Mdelphi"), QStringLiteral("-vew"),
                      QStringLiteral("-FE") + folder, QStringLiteral("-FU") + folder, unit});
  if (!process.waitForFinished(-1)) return {-1, process.errorString()};
  const int exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return {exit_code, QString::fromLocal8Bit(process.readAll())};
}

// The compiler's errors and warnings, one a line; empty when it had nothing to object to.
std::string Diagnostics(const QString& output) {
  static const QRegularExpression kDiagnostic(QStringLiteral("(Error|Fatal|Warning): "));
  std::string found;
  for (const QString& line : output.split(QLatin1Char('\n'))) {
    if (line.contains(kDiagnostic)) found += line.toStdString() + "\n";
  }
  return found;
}

class GeneratedCode : public testing::TestWithParam<PropertyShape> {
 protected:
  void SetUp() override { window_.show(); }

  LoadedModule module_;
  TEditWindow window_;
};

TEST_P(GeneratedCode, CompilesWithFreePascalInDelphiMode) {
  const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
  ASSERT_FALSE(fpc.isEmpty())
      << "Free Pascal (fpc, Debian package fp-compiler) is not installed; scripts/install-deps.sh "
         "installs it";

  const PropertyShape& shape = GetParam();
  QWidget* dialog = PropertyDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(Describe(*dialog, Typed(shape)));

  QPlainTextEdit& editor = *window_.Editor();
  editor.setPlainText(UnitSkeleton(shape));
  ClientSlots client(module_.NewClient());
  const struct {
    std::int16_t verb;
    const char* section;
  } pastes[] = {{1, shape.declaration_section},
                {2, "  private\n"},
                {3, "  protected\n"},
                {4, "implementation\n"}};
  for (const auto& paste : pastes) {
    PlaceCaretAfter(editor, paste.section);
    client.RunVerb(paste.verb);
  }
  client.Dispose();
  const QString unit_text = editor.toPlainText();
  ASSERT_NE(unit_text, UnitSkeleton(shape)) << "nothing was pasted";

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString unit = folder.filePath(QStringLiteral("shape.pas"));
  QFile file(unit);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(unit_text.toLatin1());
  file.close();

  const Compilation compilation = CompileUnit(fpc, folder.path(), unit);
  EXPECT_EQ(compilation.exit_code, 0) << "fpc's exit code, compiling\n"
                                      << unit_text.toStdString() << "\n"
                                      << compilation.output.toStdString();
  EXPECT_EQ(Diagnostics(compilation.output), "");
}

INSTANTIATE_TEST_SUITE_P(PropertyShapes, GeneratedCode, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<PropertyShape>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quorvel
