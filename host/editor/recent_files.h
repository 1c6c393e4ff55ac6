// SPDX-License-Identifier: MIT
// The files opened or saved last, newest first, kept in the user's settings
// ($XDG_CONFIG_HOME/quorvel/quorvel-host.conf, else ~/.config/...).
#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

constexpr int kRecentFilesKept = 10;

QStringList RecentFiles();
// Puts path first, once, as an absolute path; the oldest beyond the tenth goes.
void RememberRecentFile(const QString& path);
void ForgetRecentFile(const QString& path);

}  // namespace quorvel
