// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/addin/addin_module.h"
#include "host/addin/addin_path.h"
#include "host/batch/batch_runner.h"
#include "host/batch/batch_script.h"
#include "host/display_probe_p.h"
#include "host/editor/deferred_icon_style.h"
#include "host/editor/edit_window.h"
#include "host/editor/program_icon.h"
#include "host/files/disk_file.h"
#include "host/files/file_name.h"
#include "host/recovery/recovery.h"
#include "host/runtime_folder_p.h"
#include "sdk/version.h"

namespace quorvel {
namespace {

constexpr int kCannotStart = 1;

const char kUsage[] =
    "Usage: quorvel-host [--addin PATH] [--line N] [FILE[:LINE]...]\n"
    "       quorvel-host --batch SCRIPT [--addin PATH] [FILE]\n"
    "\n"
    "An editor for Object Pascal units that loads an add-in and shows its menu. Each\n"
    "FILE opens in its own window, at LINE when given as FILE:LINE (a file whose whole\n"
    "name ends so is opened as it is named); a FILE that does not exist yet opens as a\n"
    "new unit, saved under that name. Batch mode plays its script on one FILE at most.\n"
    "The add-in is by default libquorvel.so beside this program, or else in its\n"
    "installed folder, " QUORVEL_INSTALLED_ADDIN_DIR
    "/ relative to this program.\n"
    "\n"
    "  --addin PATH     the add-in library to load\n"
    "  --batch SCRIPT   play SCRIPT against the editor and the add-in without showing a\n"
    "                   window (Qt's offscreen platform unless QT_QPA_PLATFORM or\n"
    "                   -platform asks for another), then exit\n"
    "  --line N         put the caret on line N of each FILE given without its own LINE\n"
    "  --version        print the version and exit\n"
    "  -h, --help       show this text\n"
    "\n"
    "Exit status: 0 done; 1 could not start (no display, bad arguments, a file or the\n"
    "add-in could not be loaded); 2 a bad script line (a verb that pasted nothing, a\n"
    "print or save that could not write).\n"
    "\n";

bool Given(int argc, char** argv, std::initializer_list<const char*> names) {
  for (int i = 1; i < argc; ++i) {
    for (const char* name : names) {
      const std::size_t length = std::strlen(name);
      if (std::strncmp(argv[i], name, length) == 0 &&
          (argv[i][length] == '\0' || argv[i][length] == '=')) {
        return true;
      }
    }
  }
  return false;
}

bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

bool PlatformRequested(int argc, char** argv) {
  return Set("QT_QPA_PLATFORM") || Given(argc, argv, {"-platform", "--platform"});
}

// What -platform NAME (or =NAME) asks for, else QT_QPA_PLATFORM; empty for Qt's own choice.
std::string RequestedPlatform(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    for (const char* name : {"-platform", "--platform"}) {
      const std::size_t length = std::strlen(name);
      if (std::strncmp(argv[i], name, length) != 0) continue;
      if (argv[i][length] == '=') return argv[i] + length + 1;
      if (argv[i][length] == '\0' && i + 1 < argc) return argv[i + 1];
    }
  }
  return Set("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
}

// Without a display Qt's default platform aborts; say so plainly instead.
bool DisplayAvailable(int argc, char** argv) {
  return PlatformRequested(argc, argv) || Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

void PrintError(const QString& message) {
  std::fprintf(stderr, "quorvel-host: %s\n", message.toLocal8Bit().constData());
}

struct Options {
  QString script;  // empty: the editor
  QString addin;
  QStringList files;
  int line = 0;  // --line; 0 when not given
};

// Qt's own options, which QApplication takes off the command line. Known here only to check
// the arguments before there is an application to take them.
void AddQtOptions(QCommandLineParser& parser) {
  const QStringList with_value = QStringLiteral(
                                     "platform display style stylesheet qwindowgeometry geometry "
                                     "plugin platformtheme platformpluginpath session name title "
                                     "qwindowtitle qwindowicon font fn background bg foreground fg "
                                     "button btn visual qmljsdebugger")
                                     .split(QLatin1Char(' '));
  for (const QString& name : with_value) {
    parser.addOption(QCommandLineOption(name, QString(), QStringLiteral("V")));
  }
  for (const QString& name :
       QStringLiteral("reverse nograb dograb sync widgetcount cmap").split(QLatin1Char(' '))) {
    parser.addOption(QCommandLineOption(name));
  }
}

bool ParseOptions(const QStringList& arguments, Options& options, bool with_qt_options = false) {
  QCommandLineParser parser;
  const QCommandLineOption addin(QStringLiteral("addin"), QString(), QStringLiteral("PATH"));
  const QCommandLineOption batch(QStringLiteral("batch"), QString(), QStringLiteral("SCRIPT"));
  const QCommandLineOption line(QStringLiteral("line"), QString(), QStringLiteral("N"));
  parser.addOptions({addin, batch, line});
  if (with_qt_options) AddQtOptions(parser);
  if (!parser.parse(arguments)) {
    PrintError(parser.errorText() + QStringLiteral(" (see --help)"));
    return false;
  }
  options.script = parser.value(batch);
  options.files = parser.positionalArguments();
  if (parser.isSet(line)) {
    bool number = false;
    options.line = parser.value(line).toInt(&number);
    if (!number || options.line < 1) {
      PrintError(QStringLiteral("--line needs a line number, 1 or more (see --help)"));
      return false;
    }
    if (parser.isSet(batch)) {
      PrintError(QStringLiteral("--line is for the editor; a script places the caret itself"));
      return false;
    }
  }
  if (parser.isSet(batch) && options.files.size() > 1) {
    PrintError(QStringLiteral("give at most one FILE (see --help)"));
    return false;
  }
  if (parser.isSet(batch) && options.script.isEmpty()) {
    PrintError(QStringLiteral("--batch needs a script file"));
    return false;
  }
  if (with_qt_options) return true;  // before the application: where the program is is unknown
  // A path given on the command line is taken from the working folder, never searched for.
  const QString addin_path = parser.isSet(addin) ? parser.value(addin) : DefaultAddinPath();
  options.addin = QFileInfo(addin_path).absoluteFilePath();
  return true;
}

// Which standard streams were closed when the program started.
struct ClosedStreams {
  bool output = false;
};

// A closed standard descriptor would go to the next file opened (Qt's event descriptor, the X
// connection), which would then be read or written as that stream. Each is opened on /dev/null.
ClosedStreams ReopenClosedStandardStreams() {
  ClosedStreams closed;
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is fd itself: the ones below it are open by now.
    if (open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) == -1) continue;
    if (fd == STDOUT_FILENO) closed.output = true;
  }
  return closed;
}

// What saves killed midway left, said at every start until the user deals with the copies.
QStringList InterruptedSaveNotices() {
  QStringList notices;
  for (const InterruptedSave& save : InterruptedSaves()) {
    notices << QStringLiteral("a save of %1 was cut off; what the file held before is in %2.")
                   .arg(save.path, save.copy);
  }
  return notices;
}

// Qt reads the arguments as text, which loses the bytes of a name that are not UTF-8: each FILE
// and the SCRIPT are taken again from the bytes they came as.
void KeepNameBytes(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const QString read = QString::fromLocal8Bit(argv[i]);
    const QString kept = FileNameFromBytes(argv[i]);
    if (read == kept) continue;
    for (QString& file : options.files) {
      if (file == read) file = kept;
    }
    if (options.script == read) options.script = kept;
  }
}

int RunBatch(const Options& options, const ClosedStreams& closed) {
  for (const QString& notice : InterruptedSaveNotices()) PrintError(notice);
  QByteArray script;
  DiskIdentity identity;
  QString reason;
  if (!ReadDiskFile(options.script, kFileSizeLimit, script, identity, reason,
                    ReadableKinds::Streams)) {
    PrintError(QStringLiteral("cannot read the script %1: %2.").arg(options.script, reason));
    return kCannotStart;
  }
  AddinModule addin(options.addin);
  if (!addin.Loaded()) {
    PrintError(addin.Error());
    return kCannotStart;
  }
  TEditWindow window(&addin);
  QString error;
  if (!options.files.isEmpty() && !window.OpenFile(options.files.first(), error)) {
    PrintError(error);
    return kCannotStart;
  }
  if (!window.Notice().isEmpty()) PrintError(window.Notice());
  return RunBatchScript(script, window, closed.output ? nullptr : stdout, stderr);
}

bool IsEditorTextPaint(const QObject* watched, const QEvent* event) {
  return event->type() == QEvent::Paint &&
         qobject_cast<const QPlainTextEdit*>(watched->parent()) != nullptr;
}

// For the open benchmark only: with QUORVEL_QUIT_AFTER_FIRST_PAINT set, the program ends once an
// editor's text has been painted for the first time, so that a whole run times the open.
class FirstPaintQuitter final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The loop ends once this paint is done and on screen, before any work queued after it.
    if (IsEditorTextPaint(watched, event)) QCoreApplication::quit();
    return false;
  }
};

// Runs work once, just after an editor's text is first painted: what the user does not see yet
// need not hold up the first sight of the text.
class AfterFirstPaint final : public QObject {
 public:
  explicit AfterFirstPaint(std::function<void()> work) : work_(std::move(work)) {
    QCoreApplication::instance()->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!work_ || !IsEditorTextPaint(watched, event)) return false;
    QCoreApplication::instance()->removeEventFilter(this);
    QTimer::singleShot(0, this, std::exchange(work_, {}));
    return false;
  }

 private:
  std::function<void()> work_;
};

// A warning beside the window, which stays usable while it is shown.
void ShowWarning(QWidget* window, const QString& text) {
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quorvel Host"), text,
                              QMessageBox::Ok, window);  // owned by the window until closed
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  box->show();
}

int RunEditor(const Options& options) {
  // The application's style, with the bars' extension-button icons read when first drawn.
  QApplication::setStyle(new DeferredIconStyle(QApplication::style()));
  // Every window's, the add-in's dialog's too. Drawing it at eight sizes and handing it to the
  // window system takes longer than painting a short unit, and nothing shows it at first.
  const AfterFirstPaint icon([] { QApplication::setWindowIcon(ProgramIcon()); });
  // Installed last, so it sees the first paint first and the benchmark ends before the above.
  FirstPaintQuitter quitter;
  if (Set("QUORVEL_QUIT_AFTER_FIRST_PAINT")) QApplication::instance()->installEventFilter(&quitter);
  AddinModule addin(options.addin);
  // Unsaved edits are kept against a crash from here on; without a folder for them, the editor
  // works as before and says so.
  QString recovery_reason;
  if (!StartRecoverySession(recovery_reason)) {
    PrintError(QStringLiteral("unsaved edits are not kept against a crash: ") + recovery_reason);
  }
  KeepRecoveryAtSessionEnd();
  QList<UnitToOpen> units;
  for (const QString& file : options.files) {
    UnitToOpen unit = UnitFromArgument(file);
    if (unit.line == 0) unit.line = options.line;
    units << unit;
  }
  QStringList errors;
  // Each window deletes itself on closing, or is deleted below.
  TEditWindow* first = OpenEditWindows(&addin, units, errors).first();
  // Said on standard error too, and in boxes that do not hold up the windows behind them.
  if (!addin.Loaded()) {
    PrintError(addin.Error());
    ShowWarning(first, addin.Error() + QStringLiteral("\nThe editor works without it."));
  }
  for (const QString& error : errors) PrintError(error);
  if (!errors.isEmpty()) ShowWarning(first, errors.join(QLatin1Char('\n')));
  // The offer below asks about each copy a cut-off save left, in a box of its own: a warning
  // box as well would say the same thing twice.
  for (const QString& notice : InterruptedSaveNotices()) PrintError(notice);
  OfferRecoveredDocuments(&addin, first);
  const int status = QApplication::exec();
  // Every editor window goes before the add-in whose client its menu calls. Windows still open
  // here were not closed (a signal ended the program): their recovery files stay.
  // The list also holds each window's menus and boxes, which go with their window: every editor
  // window is picked out before any is deleted.
  std::vector<QPointer<TEditWindow>> windows;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<TEditWindow*>(widget)) windows.emplace_back(window);
  }
  for (const QPointer<TEditWindow>& window : windows) delete window.data();
  EndRecoverySession();
  return status;
}

int Main(int argc, char* argv[]) {
  const ClosedStreams closed = ReopenClosedStandardStreams();
  if (Given(argc, argv, {"-h", "--help", "-help"})) {
    std::fputs(kUsage, stdout);
    std::fputs(BatchLanguageHelp().toUtf8().constData(), stdout);
    return 0;
  }
  if (Given(argc, argv, {"--version", "-version"})) {
    std::fputs("quorvel-host " QUORVEL_VERSION "\n", stdout);
    return 0;
  }
  const bool batch = Given(argc, argv, {"--batch", "-batch"});
  if (batch && !PlatformRequested(argc, argv)) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!batch && !DisplayAvailable(argc, argv)) {
    // A mistyped argument is the first thing to mend, display or not.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    Options unused;
    if (!ParseOptions(arguments, unused, true)) return kCannotStart;
    std::fputs(
        "quorvel-host needs a display: neither DISPLAY nor WAYLAND_DISPLAY is set.\n"
        "Without one, play a script instead: quorvel-host --batch SCRIPT [FILE]\n",
        stderr);
    return kCannotStart;
  }
  DisplayProbe probe = ProbeDisplay(RequestedPlatform(argc, argv));
  if (!probe.fault.empty()) {
    std::fprintf(stderr, "%s\n", probe.fault.c_str());
    return kCannotStart;
  }
  const PrivateRuntimeFolder runtime_folder;  // outlives the application, which may use it
  QApplication application(argc, argv);
  probe.x_connection.reset();  // Qt holds its own now
  QApplication::setApplicationName(QStringLiteral("Quorvel Host"));
  QApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
  // Ties the windows to the menu entry on desktops that group windows by it (Wayland's app id).
  QGuiApplication::setDesktopFileName(QStringLiteral("org.quorvel.QuorvelHost"));
  Options options;
  if (!ParseOptions(QApplication::arguments(), options)) return kCannotStart;
  KeepNameBytes(argc, argv, options);
  return options.script.isEmpty() ? RunEditor(options) : RunBatch(options, closed);
}

}  // namespace
}  // namespace quorvel

int main(int argc, char* argv[]) {
  return quorvel::Main(argc, argv);
}
