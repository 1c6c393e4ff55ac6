// SPDX-License-Identifier: MIT
#include "host/files/file_name.h"

#include <sys/stat.h>

#include <QStringDecoder>
#include <algorithm>

namespace quorvel {
namespace {

// Bytes below 0x80 are always valid UTF-8 and never escaped; 0xFF, for one, is held as U+DCFF.
constexpr char16_t kEscapedByte = 0xDC00;  // + the byte, from 0x80 to 0xFF

bool IsEscapedByte(QChar c) {
  return c.unicode() >= kEscapedByte + 0x80 && c.unicode() <= kEscapedByte + 0xFF;
}

// The length of the valid UTF-8 sequence at the start of bytes, 0 when there is none.
qsizetype Utf8Length(QByteArrayView bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  // Lead bytes 0x80 to 0xC1 and 0xF5 and up can start no valid sequence, so they give 0 and are
  // escaped one by one.
  const qsizetype length = lead < 0x80                   ? 1
                           : lead >= 0xC2 && lead < 0xE0 ? 2
                           : lead >= 0xE0 && lead < 0xF0 ? 3
                           : lead >= 0xF0 && lead < 0xF5 ? 4
                                                         : 0;
  if (length == 0 || length > bytes.size()) return 0;
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  [[maybe_unused]] const QString decoded = utf8.decode(bytes.first(length));
  // The decode only tests the sequence: a bad continuation byte, as in E2 28 A1, sets the error
  // and gives 0.
  return utf8.hasError() ? 0 : length;
}

}  // namespace

QString FileNameFromBytes(QByteArrayView bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString whole = utf8.decode(bytes);
  // A name that is UTF-8 throughout is decoded once and never split.
  if (!utf8.hasError()) return whole;
  QString name;
  name.reserve(bytes.size());
  while (!bytes.isEmpty()) {
    const qsizetype length = Utf8Length(bytes);
    if (length == 0) {
      name.append(QChar(kEscapedByte + static_cast<unsigned char>(bytes[0])));
      bytes = bytes.sliced(1);
      continue;
    }
    QStringDecoder piece(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    name.append(piece.decode(bytes.first(length)));
    bytes = bytes.sliced(length);
  }
  return name;
}

QByteArray FileNameBytes(const QString& name) {
  if (std::none_of(name.cbegin(), name.cend(), IsEscapedByte)) return name.toUtf8();
  QByteArray bytes;
  qsizetype from = 0;
  // The loop runs to i == size so the run after the last escape is written too; "a" U+DCFF "b"
  // gives 61 FF 62.
  for (qsizetype i = 0; i <= name.size(); ++i) {
    if (i < name.size() && !IsEscapedByte(name[i])) continue;
    bytes.append(QStringView(name).sliced(from, i - from).toUtf8());
    if (i < name.size()) bytes.append(static_cast<char>(name[i].unicode() - kEscapedByte));
    from = i + 1;
  }
  return bytes;
}

QString ShownFileName(QString name) {
  for (QChar& c : name) {
    if (IsEscapedByte(c)) c = QChar::ReplacementCharacter;
  }
  return name;
}

bool FileNameExists(const QString& path) {
  struct stat status {};
  // A zero character would cut the bytes short, so such a name is refused; lstat counts a dangling
  // link as there.
  return !path.contains(QChar(0)) && ::lstat(FileNameBytes(path).constData(), &status) == 0;
}

}  // namespace quorvel
