// SPDX-License-Identifier: MIT
// Batch mode: a script played against an editor window and the add-in it loaded.
#pragma once

#include <QByteArray>
#include <cstdio>

class TEditWindow;

namespace quorvel {

// Plays a batch script (UTF-8 text) against the window, the add-in's dialog and the clipboard,
// printing to out. A bad line, or a print or save that cannot write, stops it: "line N: " and
// the fault go to err and the result is 2; otherwise the result is 0.
int RunBatchScript(const QByteArray& script, TEditWindow& window, std::FILE* out, std::FILE* err);

}  // namespace quorvel
