// SPDX-License-Identifier: MIT
// The host as a screen reader meets it: its accessible tree read through AT-SPI, the interface
// Orca uses, on a real X server with the accessibility bus of a private desktop session.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <memory>

#include "tests/desktop/x_desktop.h"
#include "tests/desktop_session.h"

namespace quorvel {
namespace {

const QString kBusLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
const QString kTreeReader = QStringLiteral(QUORVEL_SOURCE_DIR "/tests/desktop/accessible_tree.py");
const QString kSystemPython = QStringLiteral("/usr/bin/python3");

class AccessibleDesktop : public XDesktop {
 protected:
  void SetUp() override {
    XDesktop::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!QFileInfo(kBusLauncher).isExecutable() || MissingProgram({"dbus-daemon"}) != "" ||
        RunCommand(kSystemPython, {QStringLiteral("-c"), QStringLiteral("import pyatspi")},
                   environment_, QString(), kToolTimeLimitMs)
                .status != 0) {
      GTEST_SKIP() << "needs dbus-daemon, at-spi2-core and python3-pyatspi "
                      "(scripts/install-deps.sh)";
    }
    // A session bus of the test's own, which prints its address once it takes connections.
    session_bus_ = std::make_unique<BackgroundProcess>(
        QStringLiteral("dbus-daemon"),
        QStringList{QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")},
        environment_);
    const QString address = QString::fromUtf8(ReadLine(session_bus_->Process())).trimmed();
    ASSERT_FALSE(address.isEmpty()) << "dbus-daemon did not start";
    environment_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    accessibility_bus_ = std::make_unique<BackgroundProcess>(
        kBusLauncher, QStringList{QStringLiteral("--launch-immediately")}, environment_);
    // As a desktop with a screen reader running asks of every Qt program.
    environment_.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    ASSERT_TRUE(StartOpenbox());
  }

  // The host's tree as the screen reader reads it, once it holds the line wanted (a node as
  // "role|name|description|labelled by", without its indentation); the last tree read else.
  QStringList TreeHolding(const QString& wanted) const {
    QStringList nodes;
    WaitFor([&] {
      const FinishedCommand read =
          RunCommand(kSystemPython, {kTreeReader, QStringLiteral("Quorvel Host")}, environment_,
                     QString(), kToolTimeLimitMs);
      nodes.clear();
      for (const QString& line : QString::fromStdString(read.out).split(QLatin1Char('\n'))) {
        nodes << line.trimmed();
      }
      return nodes.contains(wanted);
    });
    return nodes;
  }

  // The children of the first node that is line, in order, as lines.
  static QStringList ChildrenOf(const QStringList& nodes, const QString& line) {
    const qsizetype at = nodes.indexOf(line);
    return at < 0 ? QStringList() : nodes.mid(at + 1);
  }

  std::unique_ptr<BackgroundProcess> session_bus_;
  std::unique_ptr<BackgroundProcess> accessibility_bus_;
};

// The text area says which document it holds, "Untitled" before the first save and the file's
// name after Save As; the Extensions menu lists the add-in's items, and the property dialog's
// edits are named by their labels, with their hints as descriptions.
TEST_F(AccessibleDesktop, AScreenReaderNamesTheTextItsMenuAndTheDialogsEdits) {
  BackgroundProcess host(QStringLiteral(QUORVEL_HOST_PATH), {}, environment_);
  const QString editor = WaitForWindow(QStringLiteral("^Untitled - Quorvel Host$"));
  ASSERT_FALSE(editor.isEmpty()) << "the editor window did not appear";
  ASSERT_TRUE(
      XDoTool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), editor}).Succeeded());

  QStringList tree = TreeHolding(QStringLiteral("text|Untitled||"));
  ASSERT_TRUE(tree.contains(QStringLiteral("text|Untitled||"))) << tree.join('\n').toStdString();
  const QStringList extensions = ChildrenOf(tree, QStringLiteral("menu item|Extensions||"));
  EXPECT_EQ(extensions.mid(0, 6),
            (QStringList{"popup menu|||", "menu item|Set Properties...||",
                         "menu item|Paste Published||", "menu item|Paste Private||",
                         "menu item|Paste Protected||", "menu item|Paste Method(s)||"}))
      << tree.join('\n').toStdString();

  // Save As by keys: the name typed into the file dialog becomes the text area's name.
  const QString saved = Path("renamed.pas");
  ASSERT_TRUE(Keys({QStringLiteral("ctrl+shift+s")}));
  const QString file_dialog = WaitForWindow(QStringLiteral("^Save Unit As$"));
  ASSERT_FALSE(file_dialog.isEmpty()) << "the Save As dialog did not appear";
  ASSERT_TRUE(WaitForActive(file_dialog));
  ASSERT_TRUE(
      XDoTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), saved})
          .Succeeded());
  ASSERT_TRUE(Keys({QStringLiteral("Return")}));
  ASSERT_FALSE(WaitForWindow(QStringLiteral("^renamed\\.pas - Quorvel Host$")).isEmpty())
      << "Save As did not rename the document";
  tree = TreeHolding(QStringLiteral("text|renamed.pas||"));
  EXPECT_TRUE(tree.contains(QStringLiteral("text|renamed.pas||"))) << tree.join('\n').toStdString();
  EXPECT_FALSE(tree.contains(QStringLiteral("text|Untitled||")));

  ASSERT_TRUE(WaitForActive(editor));
  ASSERT_TRUE(Keys({QStringLiteral("ctrl+alt+1")}));
  ASSERT_FALSE(WaitForWindow(QStringLiteral("^Quorvel$")).isEmpty())
      << "the property dialog did not appear";
  tree = TreeHolding(QStringLiteral("dialog|Quorvel||"));
  const QStringList dialog = ChildrenOf(tree, QStringLiteral("dialog|Quorvel||"));
  for (const char* node : {
           "check box|Read Method|Click if you want a seperate read method.|",
           "check box|Write Method|Click if you want a seperate write method.|",
           "text|Class:|Class name of the component.|Class:",
           "text|Property:|Name of property to add.|Property:",
           "text|Data Type:|Data type of the property|Data Type:",
           "text|Array Index:|Index for array properties|Array Index:",
           "text|Default:|Default value of the property|Default:",
           "text|Index:|Index number for index'ed properties.|Index:",
           "push button|OK||",
       }) {
    EXPECT_TRUE(dialog.contains(QString::fromLatin1(node))) << node << "\n"
                                                            << tree.join('\n').toStdString();
  }
  ASSERT_TRUE(Keys({QStringLiteral("Return")}));  // OK, the default button
  ASSERT_TRUE(WaitFor([&] { return !Visible(QStringLiteral("^Quorvel$")); }));
  ASSERT_TRUE(WaitForActive(editor));
  ASSERT_TRUE(Keys({QStringLiteral("ctrl+q")}));
  ASSERT_TRUE(host.Process().waitForFinished(30'000));
  EXPECT_EQ(host.Process().exitCode(), 0) << host.Process().readAllStandardError().toStdString();
}

}  // namespace
}  // namespace quorvel
