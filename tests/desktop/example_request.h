// SPDX-License-Identifier: MIT
// The request both desktop tests type: the example unit, and what it holds afterwards.
#pragma once

#include <QByteArray>
#include <QFile>

#include "tests/desktop_session.h"

namespace quorvel {

inline constexpr char kExampleUnitPath[] = QUORVEL_SOURCE_DIR "/examples/gauges.pas";
inline constexpr char kStorageFieldPasted[] = "   FColor : TColor;\r\n";
// Line 14 of the example unit, "Protected", right after "Private".
inline constexpr int kLineAfterPrivate = 14;

// The example unit with the storage field pasted in its private section.
inline QByteArray ExampleUnitWithStorageField() {
  QFile example(QString::fromLatin1(kExampleUnitPath));
  if (!example.open(QIODevice::ReadOnly)) return {};
  QByteArray unit = example.readAll();
  return unit.replace("Private\r\nProtected\r\n",
                      "Private\r\n   FColor : TColor;\r\nProtected\r\n");
}

// What the unit at path holds once it holds the example unit with the storage field, or at the
// end of the wait.
inline QByteArray WaitForSavedUnit(const QString& path, int timeout_ms = 30'000) {
  const QByteArray expected = ExampleUnitWithStorageField();
  QByteArray saved;
  WaitFor(
      [&] {
        QFile file(path);
        saved = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return saved == expected;
      },
      timeout_ms);
  return saved;
}

}  // namespace quorvel
