// SPDX-License-Identifier: MIT
// Names that look like files but are the kernel's: a process's descriptors (/dev/stdout,
// /dev/fd/1, /proc/self/fd/1) and what lies on /proc and /sys. Saving "to" them means something
// else, or nothing at all.
#pragma once

#include <QString>

namespace quorvel {

// The descriptor of this process that path names (1 for /dev/stdout, /dev/fd/1, /proc/self/fd/1
// or a link to one of them), or -1.
int DescriptorNamed(const QString& path);

// Why a file cannot be saved at path although the name looks like one: it names a descriptor of
// this program, or it lies on /proc or /sys, which hold no files. Empty for any other path.
QString KernelNameReason(const QString& path);

}  // namespace quorvel
