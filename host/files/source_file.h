// SPDX-License-Identifier: MIT
// A source file as the editor holds it: the text with "\n" between lines, and what it takes to
// write the same bytes back: each line's end, the encoding and the byte order mark. For every
// file DecodeSource accepts, EncodeSource gives back the very bytes it was given.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

namespace quorvel {

enum class LineEnd { CrLf, Lf, Cr };
enum class SourceEncoding { Utf8, Windows1252, Utf16Le, Utf16Be };

// A line whose end is not the main style; lines count from 0.
struct OtherLineEnd {
  qsizetype line = 0;
  LineEnd end = LineEnd::CrLf;
  friend bool operator==(const OtherLineEnd&, const OtherLineEnd&) = default;
};

struct SourceText {
  QString text;  // lines separated by "\n"; no CR
  // The main style: the most frequent line end, and the end of every line added.
  LineEnd line_end = LineEnd::CrLf;
  std::vector<OtherLineEnd> other_line_ends;  // sorted by line; empty for most files
  SourceEncoding encoding = SourceEncoding::Utf8;
  bool bom = false;  // a byte order mark of the encoding starts the file (UTF-8's before 1252)
};

// The most frequent line end is the main style (CR LF on a tie, and when there is none). A UTF-8
// BOM, or a UTF-16 BOM (little or big endian), decides the encoding; bytes that are not UTF-8 are
// read as code page 1252, the encoding of units from the add-in's time, after any UTF-8 BOM.
// Returns false, with the reason, for what cannot come back exactly: UTF-16 of an odd length, or
// that its decoder rejects.
bool DecodeSource(QByteArrayView bytes, SourceText& source, QString& reason);
// The text with each line's end, in its encoding, after its BOM. The source is taken, so that
// its text can go as soon as it is encoded.
QByteArray EncodeSource(SourceText source);

// CR LF and lone CR each become one "\n".
QString WithNewlines(QString text);

// "CR LF", "LF" or "CR".
QString LineEndName(LineEnd line_end);
// The main style, or "mixed (mostly CR LF)" when some lines end otherwise.
QString LineEndsName(LineEnd main, bool mixed);
// "UTF-8", "Windows-1252", "UTF-16 LE" or "UTF-16 BE", with " with BOM" when there is one.
QString EncodingName(SourceEncoding encoding, bool bom);

}  // namespace quorvel
