// SPDX-License-Identifier: MIT
// Where the host finds its add-in when none is named.
#pragma once

#include <QString>

namespace quorvel {

// libquorvel.so beside the running executable (the build tree), else in the add-in's folder of
// the installed layout, relative to the executable. Nothing else is tried.
QString DefaultAddinPath();

}  // namespace quorvel
