// SPDX-License-Identifier: MIT
// Where the editor keeps what must outlive a crash: $XDG_STATE_HOME/quorvel/recovery/, else
// ~/.local/state/quorvel/recovery/, readable by its owner only (0700).
#pragma once

#include <QString>

namespace quorvel {

// The folder's absolute path, without a trailing slash. $XDG_STATE_HOME counts only when it is an
// absolute path (the XDG rule); otherwise $HOME/.local/state is used. Creates nothing.
QString RecoveryFolder();

// Creates the folder and any missing parent with mode 0700, and gives an existing recovery
// folder the mode 0700 again. On failure returns false and the reason.
bool MakeRecoveryFolder(QString& reason);

// A save in place keeps a copy of the file's original bytes in the recovery folder until its new
// bytes are synced: the copy is named kOriginalCopyPrefix followed by anything unique (no slash,
// not ending in kOriginalPathSuffix), and the file of the same name plus kOriginalPathSuffix
// holds the saved file's absolute path, its bytes as the file system has them
// (QFile::encodeName). The saving process takes flock(LOCK_EX) on the copy as soon as it creates
// it, writes the path file after that, holds the lock for as long as the copy exists, and removes
// both files once the new bytes are synced. A copy with its path file and its lock free is from a
// save that was killed: the editor offers it back. A copy without its path file is ignored.
inline constexpr char kOriginalCopyPrefix[] = "in-place-";
inline constexpr char kOriginalPathSuffix[] = ".path";

}  // namespace quorvel
