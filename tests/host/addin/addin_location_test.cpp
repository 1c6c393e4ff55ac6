// SPDX-License-Identifier: MIT
// Where quorvel-host looks for its add-in: beside itself, or in the installed layout relative to
// itself, and nowhere else; not along LD_LIBRARY_PATH, and a relative --addin is the working
// folder's. The host and the add-in are copied into a scratch prefix laid out as installed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>

#include "tests/demo_unit.h"
#include "tests/finished_command.h"

namespace quorvel {
namespace {

struct LocationCase {
  const char* name;
  const char* addin_at;  // where in the prefix the add-in is copied; null: nowhere
  QStringList arguments;
  int status;
  const char* err;  // "@" stands for the prefix
};

class AddinLocation : public testing::TestWithParam<LocationCase> {};

bool CopyInto(const QString& from, const QString& to) {
  return QDir().mkpath(QFileInfo(to).path()) && QFile::copy(from, to);
}

TEST_P(AddinLocation, IsFixedRelativeToTheProgram) {
  const LocationCase& c = GetParam();
  QTemporaryDir prefix;
  ASSERT_TRUE(prefix.isValid());
  const QString host = prefix.filePath(QStringLiteral(QUORVEL_BINDIR "/quorvel-host"));
  ASSERT_TRUE(CopyInto(QStringLiteral(QUORVEL_HOST_PATH), host));
  if (c.addin_at != nullptr) {
    ASSERT_TRUE(CopyInto(QStringLiteral(QUORVEL_MODULE_PATH),
                         prefix.filePath(QString::fromLatin1(c.addin_at))));
  }

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    environment.remove(QString::fromLatin1(name));
  }
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), prefix.path());
  // The build's add-in lies along the library search path: it must not be found there.
  environment.insert(QStringLiteral("LD_LIBRARY_PATH"),
                     QFileInfo(QStringLiteral(QUORVEL_MODULE_PATH)).path());
  const FinishedCommand run =
      RunCommand(host,
                 QStringList{QStringLiteral("--batch"),
                             QStringLiteral(QUORVEL_SOURCE_DIR "/examples/demo.script"),
                             QStringLiteral(QUORVEL_SOURCE_DIR "/examples/gauges.pas")} +
                     c.arguments,
                 environment, prefix.path());

  ASSERT_TRUE(run.finished) << run.err;
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.err, QString::fromLatin1(c.err)
                         .replace(QLatin1Char('@'), QFileInfo(prefix.path()).canonicalFilePath())
                         .toStdString());
  EXPECT_EQ(run.out, c.status == 0 ? kDemoUnit : "");
}

const LocationCase kLocations[] = {
    {"BesideTheProgram", QUORVEL_BINDIR "/libquorvel.so", {}, 0, ""},
    {"InstalledLayout", QUORVEL_ADDIN_INSTALL_DIR "/libquorvel.so", {}, 0, ""},
    {"NeitherIsSearchedFor",
     nullptr,
     {},
     1,
     "quorvel-host: The add-in @/" QUORVEL_ADDIN_INSTALL_DIR "/libquorvel.so does not exist.\n"},
    {"RelativeAddinIsInTheWorkingFolder",
     QUORVEL_BINDIR "/libquorvel.so",
     {QStringLiteral("--addin"), QStringLiteral("libquorvel.so")},
     1,
     "quorvel-host: The add-in @/libquorvel.so does not exist.\n"},
};
INSTANTIATE_TEST_SUITE_P(Layouts, AddinLocation, testing::ValuesIn(kLocations),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel
