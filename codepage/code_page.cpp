// SPDX-License-Identifier: MIT
#include "codepage/code_page.h"

#include <QString>
#include <array>
#include <cstdint>
#include <cstring>

namespace quorvel {
namespace {

// Code page 1252 from 0x80 to 0x9F. The five unassigned bytes map to the C1 controls of the
// same value, as the system's own conversion does, so that every byte survives a round trip.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr int kNoByte = -1;

int AnsiByte(char32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<int>(code);
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == code) return static_cast<int>(0x80 + i);
  }
  return kNoByte;
}

char ToAnsi(char32_t code) {
  const int byte = AnsiByte(code);
  return byte == kNoByte ? '?' : static_cast<char>(byte);
}

}  // namespace

QString AnsiToUnicode(std::string_view text) {
  // Outside 0x80 to 0x9F the code page is Latin-1, which Qt converts fast; then the few
  // characters of that range are put right.
  QString result = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80 && byte < 0xA0)
      result[static_cast<qsizetype>(i)] = QChar(kHighControls[byte - 0x80]);
  }
  return result;
}

std::string UnicodeToAnsi(const QString& text) {
  std::string result;
  result.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // A surrogate pair is one character, and no surrogate has a place in the code page.
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    result.push_back(c.isSurrogate() ? '?' : ToAnsi(c.unicode()));
  }
  return result;
}

namespace {

bool UnitFitsAnsi(char16_t c) {
  // A surrogate, paired or not, stands for a character beyond the code page's reach.
  return !QChar::isSurrogate(c) && AnsiByte(c) != kNoByte;
}

// Sixteen UTF-16 units at a time: a block with no unit above 0x7F fits whatever it holds, and
// scripts and units are mostly such runs. Only a block with another character is looked at one
// character at a time; each is judged alone, so a pair cut by the block's edge needs no care.
constexpr qsizetype kBlockUnits = 16;
constexpr std::uint64_t kAboveAscii = 0xFF80'FF80'FF80'FF80u;

bool BlockIsAscii(const char16_t* units) {
  std::array<std::uint64_t, 4> words{};
  std::memcpy(words.data(), units, sizeof words);
  return ((words[0] | words[1] | words[2] | words[3]) & kAboveAscii) == 0;
}

}  // namespace

bool FitsAnsi(const QString& text) {
  const char16_t* units = QStringView(text).utf16();
  const qsizetype size = text.size();
  qsizetype i = 0;
  for (; i + kBlockUnits <= size; i += kBlockUnits) {
    if (BlockIsAscii(units + i)) continue;
    for (qsizetype j = i; j < i + kBlockUnits; ++j) {
      if (!UnitFitsAnsi(units[j])) return false;
    }
  }
  for (; i < size; ++i) {
    if (!UnitFitsAnsi(units[i])) return false;
  }
  return true;
}

}  // namespace quorvel
