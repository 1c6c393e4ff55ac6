// SPDX-License-Identifier: MIT
// The large unit the editor benchmarks work on: declarations, a multi-line comment, strings and
// numbers, ten lines repeated, then "End.".
#pragma once

#include <QString>

namespace quorvel {

inline QString LargeBenchUnit(int lines) {
  const QString part = QStringLiteral(
      "Type\n"
      "  TGauge = Class(TGraphicControl)\n"
      "  Private\n"
      "    FProgress : Longint; { the shown value,\n"
      "      between FMin and FMax }\n"
      "    Procedure SetProgress(AProgress : Longint);\n"
      "  Published\n"
      "    Property Progress : Longint Read FProgress Write SetProgress Default 0;\n"
      "    Caption := 'Done: ' + IntToStr($FF + 10);\n"
      "  End;\n");
  QString unit;
  unit.reserve(part.size() * (lines / 10) + 4);
  for (int copy = 0; copy < lines / 10; ++copy) unit += part;
  return unit + QStringLiteral("End.");
}

}  // namespace quorvel
