// SPDX-License-Identifier: MIT
// File names as the system holds them: bytes, mostly UTF-8 but not always. A name is carried in a
// QString without loss: a byte that is not part of valid UTF-8 is held as the unpaired surrogate
// U+DC80 + byte, which no text holds, and becomes that byte again on the way back.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace quorvel {

QString FileNameFromBytes(QByteArrayView bytes);
QByteArray FileNameBytes(const QString& name);
// The name as a user reads it: each byte that is not UTF-8 shows as U+FFFD.
QString ShownFileName(QString name);
// Whether something (a link too, dangling or not) is at path.
bool FileNameExists(const QString& path);

}  // namespace quorvel
