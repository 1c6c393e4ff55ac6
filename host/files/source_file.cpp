// SPDX-License-Identifier: MIT
#include "host/files/source_file.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "codepage/code_page.h"

namespace quorvel {
namespace {

constexpr QByteArrayView kUtf8Bom("\xEF\xBB\xBF");
constexpr QByteArrayView kUtf16LeBom("\xFF\xFE");
constexpr QByteArrayView kUtf16BeBom("\xFE\xFF");

QByteArrayView BomOf(SourceEncoding encoding) {
  switch (encoding) {
    case SourceEncoding::Utf16Le:
      return kUtf16LeBom;
    case SourceEncoding::Utf16Be:
      return kUtf16BeBom;
    case SourceEncoding::Utf8:
    case SourceEncoding::Windows1252:
      break;
  }
  return kUtf8Bom;
}

bool IsUtf16(SourceEncoding encoding) {
  return encoding == SourceEncoding::Utf16Le || encoding == SourceEncoding::Utf16Be;
}

QStringConverter::Encoding ConverterOf(SourceEncoding encoding) {
  switch (encoding) {
    case SourceEncoding::Utf16Le:
      return QStringConverter::Utf16LE;
    case SourceEncoding::Utf16Be:
      return QStringConverter::Utf16BE;
    case SourceEncoding::Utf8:
    case SourceEncoding::Windows1252:
      break;
  }
  return QStringConverter::Utf8;
}

// The line breaks of a text in order: CR LF, LF or a lone CR. It searches with QStringView's
// vectorised indexOf, so that long runs without a break cost little.
class LineBreaks {
 public:
  explicit LineBreaks(QStringView text)
      : text_(text), cr_(text.indexOf(u'\r')), lf_(text.indexOf(u'\n')) {}

  // Where the next break at or after from starts, and its end; the text's size when none is left.
  qsizetype Next(qsizetype from, LineEnd& end) {
    if (cr_ >= 0 && cr_ < from) cr_ = text_.indexOf(u'\r', from);
    if (lf_ >= 0 && lf_ < from) lf_ = text_.indexOf(u'\n', from);
    if (cr_ < 0 && lf_ < 0) return text_.size();
    if (cr_ < 0 || (lf_ >= 0 && lf_ < cr_)) {
      end = LineEnd::Lf;
      return lf_;
    }
    end = lf_ == cr_ + 1 ? LineEnd::CrLf : LineEnd::Cr;
    return cr_;
  }

  static qsizetype Length(LineEnd end) { return end == LineEnd::CrLf ? 2 : 1; }

 private:
  QStringView text_;
  qsizetype cr_;  // the next CR, or -1
  qsizetype lf_;  // the next LF, or -1
};

LineEnd MainLineEnd(QStringView text) {
  std::array<qsizetype, 3> counts{};  // by LineEnd
  LineBreaks breaks(text);
  LineEnd end = LineEnd::CrLf;
  for (qsizetype at = breaks.Next(0, end); at < text.size(); at = breaks.Next(at, end)) {
    ++counts[static_cast<std::size_t>(end)];
    at += LineBreaks::Length(end);
  }
  const qsizetype cr_lf = counts[static_cast<std::size_t>(LineEnd::CrLf)];
  const qsizetype lf = counts[static_cast<std::size_t>(LineEnd::Lf)];
  const qsizetype cr = counts[static_cast<std::size_t>(LineEnd::Cr)];
  if (lf > cr_lf && lf >= cr) return LineEnd::Lf;
  if (cr > cr_lf && cr > lf) return LineEnd::Cr;
  return LineEnd::CrLf;
}

// Turns every CR LF, LF and lone CR into one "\n" in place, moving the lines between them down;
// the lines that do not end in main go to others, when it is given.
void SplitLineEnds(QString& text, LineEnd main, std::vector<OtherLineEnd>* others) {
  QChar* const data = text.data();
  const qsizetype size = text.size();
  // Only what lies past the last break handled is searched, and only what lies before is written.
  LineBreaks breaks(QStringView(data, size));
  qsizetype kept = 0;
  qsizetype line = 0;
  qsizetype at = 0;
  while (true) {
    LineEnd end = LineEnd::CrLf;
    const qsizetype next = breaks.Next(at, end);
    if (kept != at) std::copy(data + at, data + next, data + kept);
    kept += next - at;
    if (next == size) break;
    if (others != nullptr && end != main) others->push_back({line, end});
    ++line;
    data[kept++] = u'\n';
    at = next + LineBreaks::Length(end);
  }
  text.truncate(kept);
}

// The text in its encoding, without a BOM and with "\n" between lines.
QByteArray EncodeText(const QString& text, SourceEncoding encoding) {
  if (encoding == SourceEncoding::Windows1252) {
    const std::string ansi = UnicodeToAnsi(text);
    return QByteArray(ansi.data(), static_cast<qsizetype>(ansi.size()));
  }
  QStringEncoder encoder(ConverterOf(encoding), QStringEncoder::Flag::Stateless);
  return encoder.encode(text);
}

// Where the next "\n" of the encoded body starts, from at on; -1 when there is none. In UTF-16 a
// break is the unit 0x000A at an even offset; in the 8-bit encodings it is the byte 0x0A.
qsizetype NextBreak(QByteArrayView body, qsizetype at, SourceEncoding encoding) {
  const bool wide = IsUtf16(encoding);
  const qsizetype low = encoding == SourceEncoding::Utf16Be ? 1 : 0;
  while (at < body.size()) {
    const void* found =
        std::memchr(body.data() + at, '\n', static_cast<std::size_t>(body.size() - at));
    if (found == nullptr) return -1;
    const qsizetype byte = static_cast<const char*>(found) - body.data();
    if (!wide) return byte;
    const qsizetype unit = byte - low;
    if (unit >= 0 && unit % 2 == 0 && body[unit + 1 - low] == '\0') return unit;
    at = byte + 1;
  }
  return -1;
}

}  // namespace

bool DecodeSource(QByteArrayView bytes, SourceText& source, QString& reason) {
  SourceText decoded;
  QByteArrayView body = bytes;
  for (const SourceEncoding encoding :
       {SourceEncoding::Utf8, SourceEncoding::Utf16Le, SourceEncoding::Utf16Be}) {
    if (!bytes.startsWith(BomOf(encoding))) continue;
    decoded.encoding = encoding;
    decoded.bom = true;
    body = bytes.sliced(BomOf(encoding).size());
    break;
  }
  if (IsUtf16(decoded.encoding) && body.size() % 2 != 0) {
    reason = QStringLiteral("it starts as UTF-16 but ends in half a character");
    return false;
  }
  // A second BOM is a character of the text, so the decoder must keep it.
  QStringDecoder decoder(ConverterOf(decoded.encoding),
                         QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  decoded.text = decoder.decode(body);
  if (decoder.hasError() && IsUtf16(decoded.encoding)) {
    reason = QStringLiteral("it starts as UTF-16 but is not UTF-16 throughout");
    return false;
  }
  if (decoder.hasError()) {
    decoded.text =
        AnsiToUnicode(std::string_view(body.data(), static_cast<std::size_t>(body.size())));
    decoded.encoding = SourceEncoding::Windows1252;
  }
  decoded.line_end = MainLineEnd(decoded.text);
  SplitLineEnds(decoded.text, decoded.line_end, &decoded.other_line_ends);
  source = std::move(decoded);
  return true;
}

QByteArray EncodeSource(SourceText source) {
  const qsizetype lines = std::count(source.text.cbegin(), source.text.cend(), u'\n');
  const QByteArray body = EncodeText(source.text, source.encoding);
  source.text = QString();
  const std::array<QByteArray, 3> ends = [&source] {
    QStringEncoder encoder(ConverterOf(source.encoding), QStringEncoder::Flag::Stateless);
    return std::array<QByteArray, 3>{encoder.encode(u"\r\n"), encoder.encode(u"\n"),
                                     encoder.encode(u"\r")};
  }();
  const auto end_of = [&ends](LineEnd end) -> const QByteArray& {
    return ends[static_cast<std::size_t>(end)];
  };
  const qsizetype unit = IsUtf16(source.encoding) ? 2 : 1;
  const QByteArrayView bom = source.bom ? BomOf(source.encoding) : QByteArrayView();

  // The exact size first, so that the bytes are written once into one buffer.
  // Entries out of order, repeated or past the last line are passed over, here and below alike.
  qsizetype size = bom.size() + body.size() + lines * (end_of(source.line_end).size() - unit);
  qsizetype previous = -1;
  for (const OtherLineEnd& other : source.other_line_ends) {
    if (other.line >= lines) break;
    if (other.line <= previous) continue;
    size += end_of(other.end).size() - end_of(source.line_end).size();
    previous = other.line;
  }
  QByteArray bytes(size, Qt::Uninitialized);
  char* out = bytes.data();
  const auto put = [&out](QByteArrayView piece) {
    if (piece.isEmpty()) return;  // an empty view may have no data at all
    std::memcpy(out, piece.data(), static_cast<std::size_t>(piece.size()));
    out += piece.size();
  };
  put(bom);
  auto other = source.other_line_ends.begin();
  qsizetype line = 0;
  qsizetype at = 0;
  for (qsizetype next = NextBreak(body, 0, source.encoding); next >= 0;
       next = NextBreak(body, at, source.encoding)) {
    put(QByteArrayView(body).sliced(at, next - at));
    while (other != source.other_line_ends.end() && other->line < line) ++other;
    LineEnd end = source.line_end;
    if (other != source.other_line_ends.end() && other->line == line) end = (other++)->end;
    put(end_of(end));
    at = next + unit;
    ++line;
  }
  put(QByteArrayView(body).sliced(at));
  Q_ASSERT(out == bytes.data() + bytes.size());
  return bytes;
}

QString WithNewlines(QString text) {
  SplitLineEnds(text, LineEnd::Lf, nullptr);
  return text;
}

QString LineEndName(LineEnd line_end) {
  switch (line_end) {
    case LineEnd::Lf:
      return QStringLiteral("LF");
    case LineEnd::Cr:
      return QStringLiteral("CR");
    case LineEnd::CrLf:
      break;
  }
  return QStringLiteral("CR LF");
}

QString LineEndsName(LineEnd main, bool mixed) {
  if (!mixed) return LineEndName(main);
  return QStringLiteral("mixed (mostly %1)").arg(LineEndName(main));
}

QString EncodingName(SourceEncoding encoding, bool bom) {
  QString name = QStringLiteral("UTF-8");
  switch (encoding) {
    case SourceEncoding::Windows1252:
      name = QStringLiteral("Windows-1252");
      break;
    case SourceEncoding::Utf16Le:
      name = QStringLiteral("UTF-16 LE");
      break;
    case SourceEncoding::Utf16Be:
      name = QStringLiteral("UTF-16 BE");
      break;
    case SourceEncoding::Utf8:
      break;
  }
  return bom ? name + QStringLiteral(" with BOM") : name;
}

}  // namespace quorvel
