// The program's icon, which the menu entry shows too.
#pragma once

#include <QIcon>

// Drawn from the program's SVG at the usual sizes.
QIcon ProgramIcon();
