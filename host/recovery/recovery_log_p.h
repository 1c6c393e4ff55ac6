// SPDX-License-Identifier: MIT
// The recovery file's format: records, each framed by its type, its length and a CRC-32, so that
// a record cut short by a kill is seen as such and a damaged one is never applied.
//
//   file    = "QUORVEL-RECOVERY 1\n" snapshot { edits | line-ends }
//   record  = type (1 byte) length (4, little endian) payload crc32 (4, of type, length, payload)
//
// A snapshot holds the whole text and what the window needs to show it; each edits record is
// what one flush wrote: a list of (position, removed length, inserted text) in the text's own
// characters, and the length the text has after them, checked on replay.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

#include "host/recovery/recovery.h"

namespace quorvel {

inline constexpr char kRecoveryMagic[] = "QUORVEL-RECOVERY 1\n";

// The first bytes of a file: the magic and a snapshot record.
QByteArray SnapshotRecord(const RecoveredDocument& document);
// One edits record; length_after is the text's length once they are applied.
QByteArray EditsRecord(const std::vector<TextEdit>& edits, qint64 length_after,
                       qint64 last_edit_ms);
QByteArray LineEndsRecord(const std::vector<OtherLineEnd>& ends);

// Applies the edits to text; false, with text unchanged in meaning, when one falls outside it.
bool ApplyEdits(QString& text, const std::vector<TextEdit>& edits);

// Replays a whole file. A last record cut short is left out (what a kill during a write leaves);
// any other fault fails the whole file, with the reason.
bool ReadRecoveryLog(QByteArrayView bytes, RecoveredDocument& document, QString& reason);

}  // namespace quorvel
