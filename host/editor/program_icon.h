// SPDX-License-Identifier: MIT
// The program's icon, which the menu entry shows too.
#pragma once

#include <QIcon>

namespace quorvel {

// Drawn from the program's SVG at the usual sizes.
QIcon ProgramIcon();

}  // namespace quorvel
