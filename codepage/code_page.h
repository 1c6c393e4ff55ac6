// SPDX-License-Identifier: MIT
// Code page 1252, the 8-bit text of the add-in and of units from its time, against Qt's Unicode
// text. Both sides use it: the add-in for its dialog and the clipboard, the host for the add-in's
// captions, batch scripts' \xHH escapes and units saved in the code page.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace quorvel {

// Every byte has a character: the five bytes the code page leaves unassigned become the C1
// controls of the same value, so that any byte comes back from UnicodeToAnsi as it was.
QString AnsiToUnicode(std::string_view text);
// A character the code page cannot hold becomes '?'.
std::string UnicodeToAnsi(const QString& text);
// Whether every character of the text has a place in the code page.
bool FitsAnsi(const QString& text);

}  // namespace quorvel
