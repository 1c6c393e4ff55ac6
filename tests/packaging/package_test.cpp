// SPDX-License-Identifier: MIT
// The Debian package as a user meets it: made by CPack from this build tree, checked by lintian,
// installed with apt, used, and removed again without a trace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "sdk/version.h"
#include "tests/demo_unit.h"
#include "tests/finished_command.h"

namespace quorvel {
namespace {

std::string Of(const FinishedCommand& command) {
  return command.out + command.err;
}

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot read)");
}

QProcessEnvironment AptEnvironment() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
  return environment;
}

bool Installed() {
  const FinishedCommand query =
      RunCommand(QStringLiteral("dpkg-query"),
                 {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), QStringLiteral("quorvel")});
  return query.Succeeded() && query.out.find("installed") != std::string::npos &&
         query.out.find("not-installed") == std::string::npos;
}

// Another apt user on the machine holds the lock for a while; wait for it rather than fail.
FinishedCommand Apt(const QStringList& arguments) {
  return RunCommand(QStringLiteral("apt-get"),
                    QStringList{QStringLiteral("-o"), QStringLiteral("DPkg::Lock::Timeout=600"),
                                QStringLiteral("-y")} +
                        arguments,
                    AptEnvironment());
}

// Removes the package when the test leaves, however it leaves.
class Removal {
 public:
  ~Removal() {
    if (Installed())
      Apt({QStringLiteral("remove"), QStringLiteral("--purge"), QStringLiteral("quorvel")});
  }
};

// The menu's launchers, by MIME type, as the desktop database lists them.
std::string MimeLaunchers() {
  return Contents(QStringLiteral("/usr/share/applications/mimeinfo.cache")).toStdString();
}

// The launchers the desktop database lists for one MIME type, in its order: the cache's line
// "TYPE=a.desktop;b.desktop;" read as a list. Other programs (Lazarus, an editor) may share the
// type, so the list is searched, never compared whole.
QStringList MimeLaunchersFor(const QString& type) {
  const QString prefix = type + QLatin1Char('=');
  const QStringList lines =
      QString::fromUtf8(Contents(QStringLiteral("/usr/share/applications/mimeinfo.cache")))
          .split(QLatin1Char('\n'));
  for (const QString& line : lines) {
    if (line.startsWith(prefix)) {
      return line.mid(prefix.size()).trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
  }
  return {};
}

class Package : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<QTemporaryDir>();
    const FinishedCommand architecture =
        RunCommand(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
    architecture_ = QString::fromStdString(architecture.out).trimmed();
    const FinishedCommand made =
        RunCommand(QStringLiteral("cpack"),
                   {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                    QStringLiteral(QUORVEL_BINARY_DIR "/CPackConfig.cmake"), QStringLiteral("-B"),
                    folder_->path()});
    log_ = Of(made);
  }
  static void TearDownTestSuite() { folder_.reset(); }

  void SetUp() override {
    if (QStandardPaths::findExecutable(QStringLiteral("dpkg-shlibdeps")).isEmpty()) {
      GTEST_SKIP() << "needs dpkg-shlibdeps (Debian dpkg-dev) to make the package";
    }
    ASSERT_TRUE(QFileInfo::exists(Deb())) << Deb().toStdString() << " was not made:\n" << log_;
  }

  // quorvel_<version>_<architecture>.deb, as Debian names packages.
  static QString Deb() {
    return folder_->filePath(
        QStringLiteral("quorvel_" QUORVEL_VERSION "_%1.deb").arg(architecture_));
  }

  static std::string Field(const char* name) {
    return RunCommand(QStringLiteral("dpkg-deb"),
                      {QStringLiteral("--field"), Deb(), QString::fromLatin1(name)})
        .out;
  }

  static inline std::unique_ptr<QTemporaryDir> folder_;
  static inline QString architecture_;
  static inline std::string log_;
};

TEST_F(Package, FieldsAndDependenciesComeFromTheBinaries) {
  EXPECT_EQ(Field("Package"), "quorvel\n");
  EXPECT_EQ(Field("Version"), QUORVEL_VERSION "\n");
  EXPECT_EQ(Field("Section"), "devel\n");
  // Computed by dpkg-shlibdeps: the SVG library draws the icon, the widgets library the rest.
  const std::string depends = Field("Depends");
  for (const char* library : {"libqt6svg6 ", "libqt6widgets6 ", "libc6 "}) {
    EXPECT_NE(depends.find(library), std::string::npos) << depends;
  }
}

TEST_F(Package, LintianFindsNoErrors) {
  if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty()) {
    GTEST_SKIP() << "needs lintian (Debian lintian; scripts/install-deps.sh)";
  }
  const FinishedCommand lint = RunCommand(QStringLiteral("lintian"), {Deb()});
  // Errors only: lintian's warnings and notes are advice, not faults.
  EXPECT_TRUE(lint.Succeeded()) << Of(lint);
  EXPECT_EQ(lint.out.find("E: "), std::string::npos) << lint.out;
}

TEST_F(Package, InstallsWorksAndLeavesNothingBehindWhenRemoved) {
  if (geteuid() != 0) GTEST_SKIP() << "installing a package needs root; this test is not root";
  if (QStandardPaths::findExecutable(QStringLiteral("apt-get")).isEmpty()) {
    GTEST_SKIP() << "this machine has no apt-get to install packages with";
  }
  if (Installed()) {
    GTEST_SKIP() << "the package quorvel is already installed here, and this test replaces no "
                    "installation it did not make (apt-get remove --purge quorvel first)";
  }
  const Removal removal;
  const FinishedCommand install =
      Apt({QStringLiteral("install"), QStringLiteral("--no-install-recommends"), Deb()});
  ASSERT_TRUE(install.Succeeded()) << Of(install);
  const FinishedCommand listed =
      RunCommand(QStringLiteral("dpkg"), {QStringLiteral("-L"), QStringLiteral("quorvel")});
  const QStringList files =
      QString::fromStdString(listed.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_TRUE(listed.Succeeded()) << Of(listed);

  // Where a desktop looks for them, as they are in the source.
  const struct {
    const char* installed;
    const char* source;
  } kInPlace[] = {
      {"/usr/share/applications/org.quorvel.QuorvelHost.desktop",
       "packaging/org.quorvel.QuorvelHost.desktop"},
      {"/usr/share/icons/hicolor/scalable/apps/org.quorvel.QuorvelHost.svg",
       "packaging/org.quorvel.QuorvelHost.svg"},
      {"/usr/share/doc/quorvel/copyright", "packaging/copyright"},
      {"/usr/share/quorvel/examples/demo.script", "examples/demo.script"},
  };
  for (const auto& file : kInPlace) {
    EXPECT_EQ(Contents(QString::fromLatin1(file.installed)),
              Contents(QStringLiteral(QUORVEL_SOURCE_DIR "/") + QString::fromLatin1(file.source)))
        << file.installed;
  }
  EXPECT_TRUE(QFileInfo::exists(
      QStringLiteral("/usr/share/metainfo/org.quorvel.QuorvelHost.metainfo.xml")));
  // The add-in is in its own folder, not beside the program: the demo below proves the host finds
  // it there.
  EXPECT_TRUE(
      QFileInfo::exists(QStringLiteral("/usr/lib/" QUORVEL_MULTIARCH "/quorvel/libquorvel.so")));
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/usr/bin/libquorvel.so")));
  // The Lazarus IDE package: its sources to build into the IDE, naming its library, which sits
  // beside the add-in.
  for (const char* source :
       {"quorvel_lazarus.lpk", "quorvelreg.pas", "quorvelverbs.pas", "quorvelbridge.pas"}) {
    EXPECT_EQ(Contents(QStringLiteral("/usr/share/quorvel/lazarus/") + QString::fromLatin1(source)),
              Contents(QStringLiteral(QUORVEL_SOURCE_DIR "/lazarus/package/") +
                       QString::fromLatin1(source)))
        << source;
  }
  EXPECT_TRUE(Contents(QStringLiteral("/usr/share/quorvel/lazarus/quorvellibrary.inc"))
                  .contains("QuorvelLibraryPath = '/usr/lib/" QUORVEL_MULTIARCH
                            "/quorvel/libquorvel-lazarus.so';"));
  EXPECT_TRUE(QFileInfo::exists(
      QStringLiteral("/usr/lib/" QUORVEL_MULTIARCH "/quorvel/libquorvel-lazarus.so")));
  if (!QStandardPaths::findExecutable(QStringLiteral("man")).isEmpty()) {
    const FinishedCommand man =
        RunCommand(QStringLiteral("man"), {QStringLiteral("-w"), QStringLiteral("quorvel-host")});
    EXPECT_EQ(man.out, "/usr/share/man/man1/quorvel-host.1.gz\n") << man.err;
  }
  // The desktop database, updated by its trigger, offers the menu entry for Pascal units.
  if (!QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty()) {
    EXPECT_TRUE(MimeLaunchersFor(QStringLiteral("text/x-pascal"))
                    .contains(QStringLiteral("org.quorvel.QuorvelHost.desktop")))
        << MimeLaunchers();
  }

  const FinishedCommand help =
      RunCommand(QStringLiteral("quorvel-host"), {QStringLiteral("--help")});
  EXPECT_TRUE(help.Succeeded()) << Of(help);
  EXPECT_EQ(help.out.rfind("Usage: quorvel-host ", 0), 0u) << help.out;

  // The installed demo on a copy of the installed example, with no display.
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  const QString unit = work.filePath(QStringLiteral("gauges.pas"));
  ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/quorvel/examples/gauges.pas"), unit));
  QProcessEnvironment headless = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    headless.remove(QString::fromLatin1(name));
  }
  headless.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.path());
  const FinishedCommand demo = RunCommand(
      QStringLiteral("/usr/bin/quorvel-host"),
      {QStringLiteral("--batch"), QStringLiteral("/usr/share/quorvel/examples/demo.script"), unit},
      headless, work.path());
  EXPECT_EQ(demo.err, "");
  EXPECT_TRUE(demo.Succeeded());
  EXPECT_EQ(demo.out, kDemoUnit);

  const FinishedCommand remove =
      Apt({QStringLiteral("remove"), QStringLiteral("--purge"), QStringLiteral("quorvel")});
  ASSERT_TRUE(remove.Succeeded()) << Of(remove);
  EXPECT_FALSE(Installed());
  // Every file is gone, and every folder the package made unless something else still uses it.
  for (const QString& path : files) {
    const QFileInfo left(path);
    if (!left.exists() || (left.isDir() && !QDir(path).isEmpty())) continue;
    ADD_FAILURE() << "left behind: " << path.toStdString();
  }
  EXPECT_EQ(MimeLaunchers().find("org.quorvel.QuorvelHost"), std::string::npos) << MimeLaunchers();
}

}  // namespace
}  // namespace quorvel
