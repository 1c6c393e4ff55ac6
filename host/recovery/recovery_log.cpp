// SPDX-License-Identifier: MIT
#include <QDataStream>
#include <QIODevice>
#include <array>
#include <cstring>

#include "host/recovery/recovery_log_p.h"

namespace quorvel {
namespace {

// A file's first record must be a snapshot; edits and line-ends records may then follow in any
// order.
constexpr char kSnapshot = 'S';
constexpr char kEdits = 'E';
constexpr char kLineEnds = 'L';
// A record with an n-byte payload takes kFrame + n + kCheck bytes; a 10-byte payload, for example,
// takes 19. ReadRecoveryLog steps from one record to the next by this sum.
constexpr qsizetype kFrame = 1 + 4;  // type and length, before the payload
constexpr qsizetype kCheck = 4;      // the CRC-32, after it
// Fixed for both writing and reading, so that every payload is encoded and decoded the same way
// whatever Qt build runs them.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;

// Built once, through the static in Crc32. For each byte value it holds the result of the eight
// shift-and-xor steps, so the checksum then costs one lookup per byte.
std::array<quint32, 256> CrcTable() {
  std::array<quint32, 256> table{};
  for (quint32 n = 0; n < 256; ++n) {
    quint32 c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// Starts from all ones and inverts the result at the end. Framed and ReadRecoveryLog both run it
// over the same bytes: type, length and payload.
quint32 Crc32(QByteArrayView bytes) {
  static const std::array<quint32, 256> kTable = CrcTable();
  quint32 crc = 0xFFFFFFFFu;
  for (const char byte : bytes) {
    crc = kTable[(crc ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (crc >> 8);
  }
  return crc ^ 0xFFFFFFFFu;
}

// Writes little endian, as the format requires: 0x01020304 goes out as the bytes 04 03 02 01.
// GetU32 reads it back, and its caller must make sure four bytes exist at the given offset.
void PutU32(QByteArray& bytes, quint32 value) {
  for (int i = 0; i < 4; ++i) bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

quint32 GetU32(QByteArrayView bytes, qsizetype at) {
  quint32 value = 0;
  for (int i = 0; i < 4; ++i) {
    value |= quint32{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  }
  return value;
}

// The CRC is taken over the record built so far, so its type and length bytes are covered as well
// as the payload.
QByteArray Framed(char type, const QByteArray& payload) {
  QByteArray record;
  record.reserve(kFrame + payload.size() + kCheck);
  record.append(type);
  PutU32(record, static_cast<quint32>(payload.size()));
  record.append(payload);
  PutU32(record, Crc32(record));
  return record;
}

// Runs write against a fresh stream on an empty buffer with the fixed version, so every kind of
// record encodes its fields alike.
template <typename Write>
QByteArray Payload(Write write) {
  QByteArray payload;
  QDataStream stream(&payload, QIODevice::WriteOnly);
  stream.setVersion(kStreamVersion);
  write(stream);
  return payload;
}

// Writes the count as qint64, then each line index and LineEnd value. GetLineEnds must read them
// in this same order and with these same widths.
void PutLineEnds(QDataStream& stream, const std::vector<OtherLineEnd>& ends) {
  stream << static_cast<qint64>(ends.size());
  for (const OtherLineEnd& end : ends) {
    stream << static_cast<qint64>(end.line) << static_cast<qint32>(end.end);
  }
}

bool GetLineEnds(QDataStream& stream, std::vector<OtherLineEnd>& ends) {
  qint64 count = 0;
  stream >> count;
  // The count is bounded before the loop, so a bad count fails at once. The loop also stops as
  // soon as the stream runs short, and the final status check then fails the read.
  if (count < 0 || count > (qint64{1} << 28)) return false;
  ends.clear();
  for (qint64 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
    qint64 line = 0;
    qint32 end = 0;
    stream >> line >> end;
    // Out-of-range values are refused, so the cast that follows only ever yields LineEnd
    // enumerators up to Cr.
    if (end < 0 || end > static_cast<qint32>(LineEnd::Cr)) return false;
    ends.push_back({static_cast<qsizetype>(line), static_cast<LineEnd>(end)});
  }
  return stream.status() == QDataStream::Ok;
}

// Fields are read in exactly the order SnapshotRecord writes them. Device, inode and hash travel
// as quint64 and are narrowed back afterwards.
bool ReadSnapshot(QDataStream& stream, RecoveredDocument& document) {
  qint32 line_end = 0;
  qint32 encoding = 0;
  quint64 device = 0;
  quint64 inode = 0;
  quint64 hash = 0;
  stream >> document.path >> document.disk.known >> device >> inode >> document.disk.size >>
      document.disk.modified_ns >> hash >> line_end >> encoding >> document.bom >>
      document.last_edit_ms >> document.text;
  document.disk.device = device;
  document.disk.inode = inode;
  document.disk.content_hash = static_cast<std::size_t>(hash);
  // These are checked after the stream read, so a record that decodes cleanly but names an unknown
  // line end or encoding still fails.
  if (line_end < 0 || line_end > static_cast<qint32>(LineEnd::Cr)) return false;
  if (encoding < 0 || encoding > static_cast<qint32>(SourceEncoding::Utf16Be)) return false;
  document.line_end = static_cast<LineEnd>(line_end);
  document.encoding = static_cast<SourceEncoding>(encoding);
  return GetLineEnds(stream, document.other_line_ends);
}

// Appends to edits and overwrites last_edit_ms even when it fails. ReadRecoveryLog then throws
// away everything it had read.
bool ReadEdits(QDataStream& stream, std::vector<TextEdit>& edits, qint64& length_after,
               qint64& last_edit_ms) {
  qint64 count = 0;
  stream >> last_edit_ms >> length_after >> count;
  if (count < 0) return false;
  for (qint64 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
    TextEdit edit;
    stream >> edit.position >> edit.removed >> edit.inserted;
    edits.push_back(std::move(edit));
  }
  return stream.status() == QDataStream::Ok;
}

}  // namespace

// The magic belongs to this record, so writing it first always starts a well-formed file.
QByteArray SnapshotRecord(const RecoveredDocument& document) {
  QByteArray bytes(kRecoveryMagic);
  bytes += Framed(
      kSnapshot, Payload([&document](QDataStream& stream) {
        stream << document.path << document.disk.known << static_cast<quint64>(document.disk.device)
               << static_cast<quint64>(document.disk.inode) << document.disk.size
               << document.disk.modified_ns << static_cast<quint64>(document.disk.content_hash)
               << static_cast<qint32>(document.line_end) << static_cast<qint32>(document.encoding)
               << document.bom << document.last_edit_ms << document.text;
        PutLineEnds(stream, document.other_line_ends);
      }));
  return bytes;
}

QByteArray EditsRecord(const std::vector<TextEdit>& edits, qint64 length_after,
                       qint64 last_edit_ms) {
  // The fields follow the order ReadEdits expects: time, length after the edits, count, then each
  // edit.
  return Framed(kEdits, Payload([&](QDataStream& stream) {
                  stream << last_edit_ms << length_after << static_cast<qint64>(edits.size());
                  for (const TextEdit& edit : edits) {
                    stream << edit.position << edit.removed << edit.inserted;
                  }
                }));
}

QByteArray LineEndsRecord(const std::vector<OtherLineEnd>& ends) {
  return Framed(kLineEnds, Payload([&ends](QDataStream& stream) { PutLineEnds(stream, ends); }));
}

// Works in two passes. Take a text of 5 characters: the edit (5, 0, "ab") passes and makes the
// length 7, so a following (6, 1, "") passes too. The text is only changed once every edit has
// passed.
bool ApplyEdits(QString& text, const std::vector<TextEdit>& edits) {
  // Checked one by one against the length each edit meets, before any is applied.
  qint64 length = text.size();
  for (const TextEdit& edit : edits) {
    if (edit.position < 0 || edit.removed < 0 || edit.position > length ||
        edit.removed > length - edit.position) {
      return false;
    }
    length += edit.inserted.size() - edit.removed;
  }
  for (const TextEdit& edit : edits) text.replace(edit.position, edit.removed, edit.inserted);
  return true;
}

bool ReadRecoveryLog(QByteArrayView bytes, RecoveredDocument& document, QString& reason) {
  const qsizetype magic = static_cast<qsizetype>(std::strlen(kRecoveryMagic));
  if (bytes.size() < magic || bytes.first(magic) != QByteArrayView(kRecoveryMagic)) {
    reason = QStringLiteral("it is not a recovery file");
    return false;
  }
  RecoveredDocument read;
  bool started = false;
  qsizetype at = magic;
  // At each turn of the loop, at sits at the start of a record.
  while (at < bytes.size()) {
    if (bytes.size() - at < kFrame) break;  // cut short: the write the kill interrupted
    const char type = bytes[at];
    const qsizetype length = GetU32(bytes, at + 1);
    // A length that reaches past the end, counting its CRC, is also treated as a record cut short.
    // Reading stops quietly, keeping what was applied so far.
    if (bytes.size() - at - kFrame - kCheck < length) break;
    const QByteArrayView record = bytes.sliced(at, kFrame + length);
    // A complete record whose CRC does not match is damage, not a short write, and it fails the
    // whole file.
    if (Crc32(record) != GetU32(bytes, at + kFrame + length)) {
      reason = QStringLiteral("a record at byte %1 is damaged").arg(at);
      return false;
    }
    // QDataStream reads from a QByteArray here, so the payload view is copied into one.
    const QByteArray payload = record.sliced(kFrame).toByteArray();
    QDataStream stream(payload);
    stream.setVersion(kStreamVersion);
    bool fits = true;
    // The first complete record must be a snapshot; a record of any other type there fails the
    // file.
    if (!started) {
      fits = type == kSnapshot && ReadSnapshot(stream, read);
      started = true;
    } else if (type == kEdits) {
      std::vector<TextEdit> edits;
      qint64 length_after = 0;
      // The replayed length must equal length_after. For example, 100 characters with 3 removed
      // and 5 inserted must give 102, or the record does not fit.
      fits = ReadEdits(stream, edits, length_after, read.last_edit_ms) &&
             ApplyEdits(read.text, edits) && read.text.size() == length_after;
    } else if (type == kLineEnds) {
      fits = GetLineEnds(stream, read.other_line_ends);
    } else {
      fits = false;
    }
    // The status is checked after every record type, so a payload too short for the fields it
    // should hold also counts as a misfit.
    if (!fits || stream.status() != QDataStream::Ok) {
      reason = QStringLiteral("a record at byte %1 does not fit the text").arg(at);
      return false;
    }
    at += kFrame + length + kCheck;
  }
  // Only the magic, or a first record cut short, leaves nothing started.
  if (!started) {
    reason = QStringLiteral("it holds no text");
    return false;
  }
  // document is left untouched on every failure; only a complete replay replaces it.
  document = std::move(read);
  return true;
}

}  // namespace quorvel
