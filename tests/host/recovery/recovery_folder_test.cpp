// SPDX-License-Identifier: MIT
// The recovery folder: where it is, by $XDG_STATE_HOME or $HOME, and its mode.
#include "host/recovery/recovery_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace quorvel {
namespace {

// Sets environment variables for one test and puts them back after it.
class Environment {
 public:
  // Each call appends the variable's prior value and whether it was set, so one variable may be
  // saved more than once.
  void Set(const char* name, const QByteArray& value) {
    saved_.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    qputenv(name, value);
  }
  void Unset(const char* name) {
    saved_.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    qunsetenv(name);
  }
  // Restores in reverse order: if HOME is set twice, the second entry puts back the value from
  // before the first, then the first entry puts back the original, which wins.
  ~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->set) {
        qputenv(it->name, it->value);
      } else {
        qunsetenv(it->name);
      }
    }
  }

 private:
  // set tells a variable that was unset from one set to an empty value, since qgetenv returns an
  // empty array for both.
  struct Saved {
    const char* name;
    QByteArray value;
    bool set;
  };
  QList<Saved> saved_;
};

// Keeps only the permission, setuid, setgid and sticky bits; a failed stat gives 0, so a missing
// path fails any 0700 check.
mode_t ModeOf(const QString& path) {
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) != 0) return 0;
  return status.st_mode & 07777;
}

TEST(RecoveryFolder, FollowsXdgStateHome) {
  Environment environment;
  environment.Set("XDG_STATE_HOME", "/some/state/");
  environment.Set("HOME", "/some/home");
  // The trailing slash of the variable leaves no doubled slash in the result.
  EXPECT_EQ(RecoveryFolder(), QStringLiteral("/some/state/quorvel/recovery"));
}

TEST(RecoveryFolder, IsUnderHomeWithoutAnAbsoluteXdgStateHome) {
  Environment environment;
  environment.Set("HOME", "/some/home");
  environment.Unset("XDG_STATE_HOME");
  EXPECT_EQ(RecoveryFolder(), QStringLiteral("/some/home/.local/state/quorvel/recovery"));
  // An empty value and a relative one are each treated as unset, giving the folder under HOME.
  environment.Set("XDG_STATE_HOME", "");
  EXPECT_EQ(RecoveryFolder(), QStringLiteral("/some/home/.local/state/quorvel/recovery"));
  environment.Set("XDG_STATE_HOME", "relative/state");
  EXPECT_EQ(RecoveryFolder(), QStringLiteral("/some/home/.local/state/quorvel/recovery"));
}

TEST(RecoveryFolder, IsMadeForItsOwnerOnly) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  Environment environment;
  environment.Set("HOME", QFile::encodeName(home.path()));
  environment.Unset("XDG_STATE_HOME");
  QString reason;
  ASSERT_TRUE(MakeRecoveryFolder(reason)) << reason.toStdString();
  // The new parents are checked as well as the recovery folder itself.
  EXPECT_EQ(ModeOf(home.path() + QStringLiteral("/.local")), 0700u);
  EXPECT_EQ(ModeOf(home.path() + QStringLiteral("/.local/state/quorvel")), 0700u);
  EXPECT_EQ(ModeOf(RecoveryFolder()), 0700u);
  // A folder someone opened up is closed again; its parents are left alone.
  ASSERT_EQ(::chmod(QFile::encodeName(RecoveryFolder()).constData(), 0755), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(home.path() + QStringLiteral("/.local")).constData(), 0755),
            0);
  ASSERT_TRUE(MakeRecoveryFolder(reason)) << reason.toStdString();
  EXPECT_EQ(ModeOf(RecoveryFolder()), 0700u);
  EXPECT_EQ(ModeOf(home.path() + QStringLiteral("/.local")), 0755u);
}

TEST(RecoveryFolder, ReportsAFileInItsWay) {
  QTemporaryDir state;
  ASSERT_TRUE(state.isValid());
  Environment environment;
  environment.Set("XDG_STATE_HOME", QFile::encodeName(state.path()));
  // A plain file named quorvel stands where a folder must be made, so making the folder fails and
  // the reason names that path.
  QFile blocker(state.path() + QStringLiteral("/quorvel"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QString reason;
  EXPECT_FALSE(MakeRecoveryFolder(reason));
  EXPECT_TRUE(reason.contains(QStringLiteral("quorvel"))) << reason.toStdString();
}

}  // namespace
}  // namespace quorvel
