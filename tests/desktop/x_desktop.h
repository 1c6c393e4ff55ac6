// SPDX-License-Identifier: MIT
// A test on its own X server (Xvfb), with openbox when the test asks for it, driven by xdotool
// and read back by xclip and xprop.
#pragma once

#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "tests/desktop_session.h"

namespace quorvel {

class XDesktop : public testing::Test {
 protected:
  void SetUp() override {
    const QString missing = MissingProgram({QStringLiteral("Xvfb"), QStringLiteral("xclip"),
                                            QStringLiteral("xdotool"), QStringLiteral("openbox")});
    if (!missing.isEmpty()) {
      GTEST_SKIP() << "needs " << missing.toStdString()
                   << " (Debian xvfb, xclip, xdotool, openbox; scripts/install-deps.sh)";
    }
    ASSERT_TRUE(folder_.isValid());
    server_ = std::make_unique<XServer>(QStringLiteral("Xvfb"));
    ASSERT_FALSE(server_->Display().isEmpty()) << "Xvfb did not start";
    environment_ = server_->Environment(folder_.path());
    ASSERT_TRUE(WaitFor([&] {
      return Run(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")}).status == 0;
    })) << "Xvfb does not take connections on "
        << server_->Display().toStdString();
  }

  QString Path(const char* name) const { return folder_.filePath(QString::fromLatin1(name)); }

  FinishedCommand Run(const QString& program, const QStringList& arguments) const {
    return RunTool(program, arguments, environment_);
  }

  QString ClipboardAsAnotherProgramReadsIt() const {
    const FinishedCommand read =
        Run(QStringLiteral("xclip"),
            {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    return read.status == 0 ? QString::fromStdString(read.out) : QStringLiteral("(xclip failed)");
  }

  FinishedCommand XDoTool(const QStringList& arguments) const {
    return Run(QStringLiteral("xdotool"), arguments);
  }

  bool Keys(const QStringList& names) const {
    return XDoTool(
               QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20")} +
               names)
               .status == 0;
  }

  // The visible windows whose titles match, one id a line; status 0 when there is one.
  FinishedCommand SearchVisible(const QString& title) const {
    return XDoTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--name"), title});
  }

  bool Visible(const QString& title) const { return SearchVisible(title).status == 0; }

  // The first visible window whose title matches, once there is one; empty when none came.
  QString WaitForWindow(const QString& title, int timeout_ms = 30'000) const {
    FinishedCommand found;
    WaitFor(
        [&] {
          found = SearchVisible(title);
          return found.status == 0;
        },
        timeout_ms);
    return found.status == 0 ? QString::fromStdString(found.out.substr(0, found.out.find('\n')))
                             : QString();
  }

  // Whether the window manager has given the window the keyboard: keys sent before that go to
  // the window that had it, or nowhere while a closed window's focus is being handed on.
  bool WaitForActive(const QString& window) const {
    return WaitFor([&] {
      return QString::fromStdString(XDoTool({QStringLiteral("getactivewindow")}).out).trimmed() ==
             window;
    });
  }

  // The window of the host's editor on the example unit, once it is shown and active; empty
  // when it did not come.
  QString ActiveEditorWindow() const {
    const QString editor = WaitForWindow(QStringLiteral("^gauges\\.pas - Quorvel Host$"));
    if (editor.isEmpty()) return {};
    if (XDoTool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), editor}).status != 0) {
      return {};
    }
    return editor;
  }

  // A property of the window as xprop reads it in the format given ("32a" atoms, "32c" numbers,
  // "32x" hexadecimal), one value per item; empty when the window does not have it.
  QStringList WindowProperty(const QString& window, const char* name, const char* format) const {
    const QString property = QString::fromLatin1(name);
    const FinishedCommand read =
        Run(QStringLiteral("xprop"),
            {QStringLiteral("-id"), window, QStringLiteral("-notype"), QStringLiteral("-f"),
             property, QString::fromLatin1(format), QStringLiteral(" = $0+\\n"), property});
    const QString out = QString::fromStdString(read.out).trimmed();
    const QString prefix = property + QStringLiteral(" = ");
    if (read.status != 0 || !out.startsWith(prefix)) return {};
    return out.mid(prefix.size()).split(QStringLiteral(", "));
  }

  // The desktop number is the window manager's to give: once it answers, openbox runs.
  testing::AssertionResult StartOpenbox() {
    window_manager_ = std::make_unique<BackgroundProcess>(
        QStringLiteral("openbox"), QStringList{QStringLiteral("--sm-disable")}, environment_);
    QProcess& openbox = window_manager_->Process();
    bool managed = false;
    WaitFor([&] {
      managed = XDoTool({QStringLiteral("get_desktop")}).status == 0;
      return managed || openbox.state() == QProcess::NotRunning;
    });
    if (managed) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "openbox did not start: " << openbox.readAllStandardError().toStdString();
  }

  QTemporaryDir folder_;
  std::unique_ptr<XServer> server_;
  QProcessEnvironment environment_;
  std::unique_ptr<BackgroundProcess> window_manager_;
};

}  // namespace quorvel
