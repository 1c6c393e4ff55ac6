// SPDX-License-Identifier: MIT
// The desktop clipboard is real: on an X server, another program reads what a verb pasted.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "tests/desktop_session.h"

namespace quorvel {
namespace {

// Runs the host in batch mode on a throwaway X server. While the host is paused, a separate xclip
// process must read what the verbs put on the clipboard.
TEST(XClipboard, AnotherProgramReadsThePastedTextWhileTheHostRuns) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
  if (xvfb.isEmpty() || xclip.isEmpty()) {
    GTEST_SKIP() << "needs Xvfb and xclip (Debian xvfb, xclip; scripts/install-deps.sh)";
  }
  XServer server(xvfb);
  ASSERT_FALSE(server.Display().isEmpty()) << "Xvfb did not start";

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QFile script(folder.filePath(QStringLiteral("script.txt")));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  // "pause" holds the host on its standard input, so it still owns the clipboard when xclip asks.
  // The "print editor" after it runs only once that input is closed.
  script.write(
      "set PropertyName \"Color\"\n"
      "set DataType \"TColor\"\n"
      "check WriteMethod\n"
      "verb 0\n"
      "verb 2\n"
      "print clipboard\n"
      "pause\n"
      "print editor\n");
  script.close();

  const QProcessEnvironment environment = server.Environment(folder.path());

  QProcess host;
  host.setProcessEnvironment(environment);
  host.start(QStringLiteral(QUORVEL_HOST_PATH), {QStringLiteral("--batch"), script.fileName()});
  // Output of "print clipboard", in CR LF as pasted; seeing it first shows the host has reached
  // "pause".
  const std::string pasted = "   FColor : TColor;\r\n";
  ASSERT_EQ(ReadAtLeast(host, static_cast<qsizetype>(pasted.size())).toStdString(), pasted)
      << host.readAllStandardError().toStdString();

  // The host now waits on its standard input, serving the clipboard meanwhile.
  QProcess reader;
  reader.setProcessEnvironment(environment);
  reader.start(xclip,
               {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
  ASSERT_TRUE(reader.waitForFinished(60'000));
  EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
  EXPECT_EQ(reader.readAllStandardOutput().toStdString(), pasted);

  // Closing standard input ends the pause: the host prints the editor, which holds only the pasted
  // text, and exits with 0.
  host.closeWriteChannel();
  ASSERT_TRUE(host.waitForFinished(60'000));
  EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
  EXPECT_EQ(host.readAllStandardOutput().toStdString(), pasted);
}

// An X client that takes the clipboard and never answers a request for it, as a hung program.
class SilentClipboardOwner {
 public:
  // Connection errors are not checked here; Own reports them. xcb_disconnect runs when the owner
  // is destroyed.
  explicit SilentClipboardOwner(const QString& display)
      : connection_(xcb_connect(display.toLocal8Bit().constData(), nullptr), &xcb_disconnect) {}

  // True once the server names this client's window as the owner.
  bool Own() {
    xcb_connection_t* const x = connection_.get();
    if (xcb_connection_has_error(x) != 0) return false;
    const char name[] = "CLIPBOARD";
    // The reply is malloc'd by xcb, so the unique_ptr frees it with std::free.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, std::strlen(name), name), nullptr),
        &std::free);
    if (!atom) return false;
    const xcb_window_t window = xcb_generate_id(x);
    // A 1x1 input-only window under the root exists only to hold the selection.
    xcb_create_window(x, XCB_COPY_FROM_PARENT, window,
                      xcb_setup_roots_iterator(xcb_get_setup(x)).data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // The following get_selection_owner round trip also sends this request and confirms the claim
    // took effect. Since this class never reads events, every selection request to it goes
    // unanswered.
    xcb_set_selection_owner(x, window, atom->atom, XCB_CURRENT_TIME);
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(x, xcb_get_selection_owner(x, atom->atom), nullptr),
        &std::free);
    return owner && owner->owner == window;
  }

 private:
  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection_;
};

// The owner never answers: print clipboard says so after its stated time and fails its line,
// where Qt alone would wait about 15 seconds and print nothing.
TEST(XClipboard, PrintGivesUpOnAnOwnerThatNeverAnswers) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  if (xvfb.isEmpty()) GTEST_SKIP() << "needs Xvfb (Debian xvfb; scripts/install-deps.sh)";
  XServer server(xvfb);
  ASSERT_FALSE(server.Display().isEmpty()) << "Xvfb did not start";
  // Kept alive for the whole test so the clipboard stays owned by a client that never replies.
  SilentClipboardOwner owner(server.Display());
  ASSERT_TRUE(owner.Own());

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QFile script(folder.filePath(QStringLiteral("script.txt")));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write("print editor\nprint clipboard\nprint editor\n");
  script.close();

  QProcess host;
  host.setProcessEnvironment(server.Environment(folder.path()));
  host.start(QStringLiteral(QUORVEL_HOST_PATH), {QStringLiteral("--batch"), script.fileName()});
  ASSERT_TRUE(host.waitForFinished(60'000));
  EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
  // Standard output stays empty; the only output expected is the timeout line on standard error.
  EXPECT_EQ(host.exitCode(), 2);
  EXPECT_EQ(host.readAllStandardOutput().toStdString(), "");
  EXPECT_EQ(host.readAllStandardError().toStdString(),
            "line 2: the clipboard's owner did not answer within 2 seconds\n");
}

}  // namespace
}  // namespace quorvel
