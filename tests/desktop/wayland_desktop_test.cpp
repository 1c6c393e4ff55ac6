// SPDX-License-Identifier: MIT
// The host on a Wayland compositor (sway, headless), driven by wtype's key events and read back
// with wl-paste. Wayland hands the clipboard only to a focused window with recent input, so
// this is where the add-in proves that it works there.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <string>

#include "tests/desktop/example_request.h"
#include "tests/desktop_session.h"

namespace quorvel {
namespace {

const QString kEditorWindow = QStringLiteral("gauges.pas - Quorvel Host");
const QString kChangedEditorWindow = QStringLiteral("gauges.pas* - Quorvel Host");

// sway refuses to run as root, so as root the desktop runs as this unprivileged user.
constexpr char kDesktopUser[] = "quorvel-desktop";

struct Account {
  uid_t uid;
  gid_t gid;
};

std::optional<Account> FindAccount() {
  const passwd* entry = getpwnam(kDesktopUser);
  if (entry == nullptr) return std::nullopt;
  return Account{entry->pw_uid, entry->pw_gid};
}

// As root: the desktop user, created when missing. Otherwise this process's own account.
std::optional<Account> DesktopAccount() {
  if (geteuid() != 0) return Account{geteuid(), getegid()};
  if (!FindAccount()) {
    RunTool(
        QStringLiteral("useradd"),
        {QStringLiteral("--system"), QStringLiteral("--no-create-home"), QStringLiteral("--shell"),
         QStringLiteral("/usr/sbin/nologin"), QString::fromLatin1(kDesktopUser)},
        QProcessEnvironment::systemEnvironment());
  }
  return FindAccount();
}

// The first node of sway's tree, depth first, that the predicate accepts.
std::optional<QJsonObject> FindNode(const QJsonObject& node,
                                    const std::function<bool(const QJsonObject&)>& wanted) {
  if (wanted(node)) return node;
  for (const char* children : {"nodes", "floating_nodes"}) {
    for (const QJsonValue child : node.value(QLatin1String(children)).toArray()) {
      if (auto found = FindNode(child.toObject(), wanted)) return found;
    }
  }
  return std::nullopt;
}

// wtype makes a new virtual keyboard, with a keymap of the keys it was given, at every run.
// Until the host has taken the new keymap, the first key codes it receives are read with the
// previous one: a Tab arrives as whatever the last run's second key was (we saw keys lost and
// turned into others). Every run therefore names the same keys first, in the same order, as
// releases, which no widget acts on: each run's keymap is then the same, and so is what any
// key code means, whichever keymap reads it.
QStringList SameKeymap() {
  QStringList keys;
  for (const char* key :
       {"Shift_L", "Tab", "space", "Return", "Down", "Home", "Escape", "T", "G", "C",
        "a",       "u",   "g",     "e",      "o",    "l",    "r",      "x", "s", "z"}) {
    keys << QStringLiteral("-p") << QString::fromLatin1(key);
  }
  // And no modifier held from a run whose release went astray.
  for (const char* modifier : {"ctrl", "alt", "shift"}) {
    keys << QStringLiteral("-m") << QString::fromLatin1(modifier);
  }
  return keys;
}

class WaylandDesktop : public testing::Test {
 protected:
  void SetUp() override {
    const QString missing =
        MissingProgram({QStringLiteral("sway"), QStringLiteral("swaymsg"), QStringLiteral("wtype"),
                        QStringLiteral("wl-paste"), QStringLiteral("setpriv")});
    if (!missing.isEmpty()) {
      GTEST_SKIP() << "needs " << missing.toStdString()
                   << " (Debian sway, wtype, wl-clipboard, qt6-wayland; scripts/install-deps.sh)";
    }
    ASSERT_TRUE(folder_.isValid());
    const std::optional<Account> account = DesktopAccount();
    ASSERT_TRUE(account) << "no account " << kDesktopUser << " for the desktop";
    account_ = *account;
    // The desktop user reaches the folder, and owns its runtime folder and its unit's folder.
    ASSERT_EQ(chmod(QFile::encodeName(folder_.path()).constData(), 0755), 0);
    for (const char* name : {"run", "home"}) ASSERT_TRUE(QDir(folder_.path()).mkdir(name));
    ASSERT_TRUE(Own(Path("run"), 0700));
    ASSERT_TRUE(Own(Path("home"), 0700));
    // The host and the add-in, copied where the desktop user may run them, wherever the build is.
    ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("bin")));
    for (const char* file : {QUORVEL_HOST_PATH, QUORVEL_MODULE_PATH}) {
      const QString target = Path("bin/") + QFileInfo(QString::fromLatin1(file)).fileName();
      ASSERT_TRUE(QFile::copy(QString::fromLatin1(file), target));
      ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0755), 0);
    }
    QFile config(Path("sway.config"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("xwayland disable\n");
    config.close();
    ASSERT_EQ(chmod(QFile::encodeName(config.fileName()).constData(), 0644), 0);
  }

  QString Path(const QString& name) const { return folder_.filePath(name); }
  QString Path(const char* name) const { return Path(QString::fromLatin1(name)); }

  bool Own(const QString& path, mode_t mode) const {
    const QByteArray native = QFile::encodeName(path);
    return chown(native.constData(), account_.uid, account_.gid) == 0 &&
           chmod(native.constData(), mode) == 0;
  }

  // The program as the desktop user, with only the environment given (and the sanitizers').
  std::pair<QString, QStringList> AsDesktopUser(const QString& program,
                                                const QStringList& arguments,
                                                const QStringList& variables) const {
    QStringList environment = {QStringLiteral("PATH=/usr/local/bin:/usr/bin:/bin"),
                               QStringLiteral("HOME=") + Path("home"),
                               QStringLiteral("XDG_RUNTIME_DIR=") + Path("run")};
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
      if (qEnvironmentVariableIsSet(name)) {
        environment << QString::fromLatin1(name) + QLatin1Char('=') + qEnvironmentVariable(name);
      }
    }
    QStringList command = QStringList{QStringLiteral("-i")} + environment + variables +
                          QStringList{program} + arguments;
    if (geteuid() != 0) return {QStringLiteral("env"), command};
    // setpriv runs the program in its own process (runuser would stay between as its parent),
    // so that ending the process the test started ends the program.
    return {QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=%1").arg(account_.uid),
                                                   QStringLiteral("--regid=%1").arg(account_.gid),
                                                   QStringLiteral("--clear-groups"),
                                                   QStringLiteral("--"), QStringLiteral("env")} +
                                           command};
  }

  FinishedCommand RunAsDesktopUser(const QString& program, const QStringList& arguments) const {
    const auto [runner, command] = AsDesktopUser(program, arguments, DisplayVariables());
    return RunTool(runner, command, QProcessEnvironment::systemEnvironment());
  }

  std::unique_ptr<BackgroundProcess> StartAsDesktopUser(const QString& program,
                                                        const QStringList& arguments,
                                                        const QStringList& variables) const {
    const auto [runner, command] = AsDesktopUser(program, arguments, variables);
    return std::make_unique<BackgroundProcess>(runner, command,
                                               QProcessEnvironment::systemEnvironment());
  }

  QStringList DisplayVariables() const {
    return {QStringLiteral("WAYLAND_DISPLAY=") + wayland_display_,
            QStringLiteral("SWAYSOCK=") + sway_socket_};
  }

  // Starts sway and waits for its display and its command socket.
  void StartCompositor() {
    sway_ = StartAsDesktopUser(
        QStringLiteral("sway"), {QStringLiteral("-c"), Path("sway.config")},
        {QStringLiteral("WLR_BACKENDS=headless"), QStringLiteral("WLR_LIBINPUT_NO_DEVICES=1"),
         QStringLiteral("WLR_RENDERER=pixman")});
    ASSERT_TRUE(WaitFor([&] {
      const QDir run(Path("run"));
      const QStringList displays =
          run.entryList({QStringLiteral("wayland-*")}, QDir::System)
              .filter(QRegularExpression(QStringLiteral("^wayland-[0-9]+$")));
      const QStringList sockets = run.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
      if (displays.isEmpty() || sockets.isEmpty()) return false;
      wayland_display_ = displays.first();
      sway_socket_ = run.filePath(sockets.first());
      return RunAsDesktopUser(QStringLiteral("swaymsg"),
                              {QStringLiteral("-t"), QStringLiteral("get_version")})
                 .status == 0;
    })) << "sway did not start: "
        << sway_->Process().readAllStandardError().toStdString();
  }

  // A keyboard that stays plugged in for the whole session, as a real one does. Without it
  // the seat has a keyboard only while a wtype run lasts: the host then takes a new keyboard
  // at every run, one round trip after the compositor announced it, and the compositor drops
  // the keys it sends before that (we saw the first Tab's press lost and only its release
  // arrive). The idle wtype's keyboard keeps the seat's keyboard, and the host's, alive.
  void PlugInAKeyboard() {
    keyboard_ =
        StartAsDesktopUser(QStringLiteral("wtype"),
                           {QStringLiteral("-s"), QStringLiteral("3600000")}, DisplayVariables());
    ASSERT_TRUE(WaitFor([&] {
      return RunAsDesktopUser(QStringLiteral("swaymsg"),
                              {QStringLiteral("-t"), QStringLiteral("get_inputs")})
                 .out.find("\"keyboard\"") != std::string::npos;
    })) << "the idle keyboard did not appear: "
        << keyboard_->Process().readAllStandardError().toStdString();
  }

  // The name of the window that has the keyboard focus, empty when none has.
  QString FocusedWindow() const {
    const FinishedCommand tree = RunAsDesktopUser(
        QStringLiteral("swaymsg"), {QStringLiteral("-t"), QStringLiteral("get_tree")});
    const auto focused = FindNode(
        QJsonDocument::fromJson(QByteArray::fromStdString(tree.out)).object(),
        [](const QJsonObject& node) { return node.value(QLatin1String("focused")).toBool(); });
    return focused ? focused->value(QLatin1String("name")).toString() : QString();
  }

  bool WaitForFocus(const QString& name) const {
    return WaitFor([&] { return FocusedWindow() == name; });
  }

  bool Keys(const QStringList& keys) const {
    return RunAsDesktopUser(QStringLiteral("wtype"), SameKeymap() + keys).status == 0;
  }

  bool Sway(const QString& command) const {
    return RunAsDesktopUser(QStringLiteral("swaymsg"), {command}).status == 0;
  }

  // When a menu's popup or the dialog closes, the keyboard comes back to the editor, but we saw
  // its shortcuts stay dead there (Qt 6.4 did not make the window active again). A trip to another
  // workspace and back gives the keyboard to the editor afresh.
  bool GiveTheKeyboardBack() const {
    return Sway(QStringLiteral("workspace 2")) && WaitForFocus(QStringLiteral("2")) &&
           Sway(QStringLiteral("workspace 1")) &&
           WaitFor([&] { return FocusedWindow().startsWith(QStringLiteral("gauges.pas")); });
  }

  // Qt makes a window active only after a round trip that follows the keyboard's arrival, and
  // shortcuts (Alt+X, Ctrl+S) act only in the active window; typed text does not wait for it.
  // So: type a character, wait for the title's mark of a changed unit, take it back with
  // Ctrl+Z (a shortcut), wait for the mark to go. When Ctrl+Z does not act, the keyboard is
  // handed back to the editor before it is pressed again.
  bool WaitUntilShortcutsReachTheEditor() const {
    if (!Keys({QStringLiteral("x")})) return false;
    if (!WaitForFocus(kChangedEditorWindow)) return false;
    for (int press = 0; press < 5; ++press) {
      if (press > 0 && !GiveTheKeyboardBack()) return false;
      if (!Keys({QStringLiteral("-M"), QStringLiteral("ctrl"), QStringLiteral("-k"),
                 QStringLiteral("z"), QStringLiteral("-m"), QStringLiteral("ctrl")})) {
        return false;
      }
      if (WaitFor([&] { return FocusedWindow() == kEditorWindow; }, 5'000)) return true;
    }
    return false;
  }

  QTemporaryDir folder_;
  Account account_{};
  std::unique_ptr<BackgroundProcess> sway_;
  std::unique_ptr<BackgroundProcess> keyboard_;  // ended before sway, being declared after it
  QString wayland_display_;
  QString sway_socket_;
};

// The whole request by keys: open Set Properties from the Extensions menu, type the example
// description, Enter, caret into the private section, Paste Private from the menu, save. The
// unit on disk and the clipboard as another program reads it must both be right.
TEST_F(WaylandDesktop, TheExampleRequestTypedByKeysIsPastedIntoTheUnit) {
  StartCompositor();
  ASSERT_FALSE(HasFatalFailure());
  PlugInAKeyboard();
  ASSERT_FALSE(HasFatalFailure());
  const QString unit_path = Path("home/gauges.pas");
  ASSERT_TRUE(QFile::copy(QString::fromLatin1(kExampleUnitPath), unit_path));
  ASSERT_TRUE(Own(unit_path, 0644));

  auto host = StartAsDesktopUser(
      Path("bin/quorvel-host"), {unit_path},
      DisplayVariables() +
          QStringList{QStringLiteral("QT_QPA_PLATFORM=wayland"),
                      QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=") + Path("run/no-bus")});
  ASSERT_TRUE(WaitForFocus(kEditorWindow)) << "the editor window did not get the focus: "
                                           << host->Process().readAllStandardError().toStdString();

  // Alt+X opens "E&xtensions" with its first item, Set Properties..., current.
  ASSERT_TRUE(WaitUntilShortcutsReachTheEditor());
  ASSERT_TRUE(Keys({QStringLiteral("-M"), QStringLiteral("alt"), QStringLiteral("-k"),
                    QStringLiteral("x"), QStringLiteral("-m"), QStringLiteral("alt"),
                    QStringLiteral("-k"), QStringLiteral("Return")}));
  ASSERT_TRUE(WaitForFocus(QStringLiteral("Quorvel"))) << "the property dialog did not appear";
  // The focus starts on Read Method: Tab to Write Method, check it, Tab on to the edits.
  ASSERT_TRUE(Keys({QStringLiteral("-k"), QStringLiteral("Tab"), QStringLiteral("-k"),
                    QStringLiteral("space"), QStringLiteral("-k"), QStringLiteral("Tab"),
                    QStringLiteral("TGauge"), QStringLiteral("-k"), QStringLiteral("Tab"),
                    QStringLiteral("Color"), QStringLiteral("-k"), QStringLiteral("Tab"),
                    QStringLiteral("TColor"), QStringLiteral("-k"), QStringLiteral("Return")}));
  ASSERT_TRUE(WaitForFocus(kEditorWindow)) << "Enter did not close the property dialog";
  ASSERT_TRUE(WaitUntilShortcutsReachTheEditor());

  QStringList keys = {QStringLiteral("-M"),   QStringLiteral("ctrl"), QStringLiteral("-k"),
                      QStringLiteral("Home"), QStringLiteral("-m"),   QStringLiteral("ctrl")};
  for (int line = 1; line < kLineAfterPrivate; ++line) {
    keys << QStringLiteral("-k") << QStringLiteral("Down");
  }
  // Paste Private is the third item of the menu.
  keys << QStringLiteral("-M") << QStringLiteral("alt") << QStringLiteral("-k")
       << QStringLiteral("x") << QStringLiteral("-m") << QStringLiteral("alt");
  for (const char* key : {"Down", "Down", "Return"}) {
    keys << QStringLiteral("-k") << QString::fromLatin1(key);
  }
  ASSERT_TRUE(Keys(keys));
  ASSERT_TRUE(WaitForFocus(kChangedEditorWindow)) << "nothing was pasted";
  const FinishedCommand clipboard =
      RunAsDesktopUser(QStringLiteral("wl-paste"), {QStringLiteral("--no-newline")});
  EXPECT_EQ(clipboard.status, 0) << clipboard.err;
  ASSERT_EQ(clipboard.out, kStorageFieldPasted);

  // Ctrl+S is pressed again until the unit is saved: a key that comes too early is dropped and
  // changes nothing.
  ASSERT_TRUE(GiveTheKeyboardBack());
  QByteArray saved;
  for (int press = 0; press < 3 && saved != ExampleUnitWithStorageField(); ++press) {
    ASSERT_TRUE(Keys({QStringLiteral("-M"), QStringLiteral("ctrl"), QStringLiteral("-k"),
                      QStringLiteral("s"), QStringLiteral("-m"), QStringLiteral("ctrl")}));
    saved = WaitForSavedUnit(unit_path, 5'000);
  }
  EXPECT_EQ(saved.toStdString(), ExampleUnitWithStorageField().toStdString())
      << "focused: " << FocusedWindow().toStdString();

  // The host is ended rather than quit: Qt 6.4's Wayland platform now and then hangs in its
  // display's teardown at exit, waiting for its event thread.
  host->Process().waitForReadyRead(100);
  const QByteArray errors = host->Process().readAllStandardError();
  EXPECT_FALSE(errors.contains("nothing was pasted")) << errors.toStdString();
}

}  // namespace
}  // namespace quorvel
