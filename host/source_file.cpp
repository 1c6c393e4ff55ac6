/*
 * Turns a source file's bytes into editor text and back, keeping its line-end style and encoding
 * so that a save reproduces them. DecodeSource counts line ends on the raw bytes, strips a UTF-8
 * BOM, falls back to code page 1252 when the bytes are not valid UTF-8, then folds every line end
 * into "\n". EncodeSource takes the same steps in reverse from the recorded style. ReadSourceFile
 * and WriteSourceFile wrap the two with error messages that show the path with native separators.
 */
#include "source_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include "platform.h"

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// A CR directly followed by LF counts once, as CR LF, and the index skips the LF so it is not
// counted again. Example: "a\r\nb\nc\n" gives cr_lf 1 and lf 2, so Lf. Ties lean to CrLf: lf must
// beat cr_lf and at least equal cr, and cr must beat both. With no line ends every count is 0 and
// CrLf is returned.
LineEnd DominantLineEnd(const QByteArray& bytes) {
  qsizetype cr_lf = 0;
  qsizetype lf = 0;
  qsizetype cr = 0;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      ++lf;
    } else if (bytes[i] == '\r') {
      const bool pair = i + 1 < bytes.size() && bytes[i + 1] == '\n';
      if (pair) ++i;
      ++(pair ? cr_lf : cr);
    }
  }
  if (lf > cr_lf && lf >= cr) return LineEnd::Lf;
  if (cr > cr_lf && cr > lf) return LineEnd::Cr;
  return LineEnd::CrLf;
}

QString Shown(const QString& path) {
  return QDir::toNativeSeparators(path);
}

}  // namespace

SourceText DecodeSource(const QByteArray& bytes) {
  SourceText source;
  // Counted before decoding: in both UTF-8 and code page 1252 the bytes 0x0D and 0x0A only ever
  // stand for CR and LF, so the counts hold whichever encoding wins.
  source.line_end = DominantLineEnd(bytes);
  QByteArray body = bytes;
  if (body.startsWith(kUtf8Bom)) {
    body.remove(0, 3);
    source.encoding = SourceEncoding::Utf8WithBom;
  }
  // The whole body is decoded in one call, so any invalid sequence sets hasError and the whole
  // file is read again as 1252.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(body);
  if (utf8.hasError()) {
    // The BOM is already gone from body, and a file that starts with a BOM but is not valid UTF-8
    // ends up marked Windows1252.
    text = AnsiToUnicode(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
    source.encoding = SourceEncoding::Windows1252;
  }
  source.text = WithNewlines(std::move(text));
  return source;
}

QByteArray EncodeSource(const SourceText& source) {
  // Line ends go in before encoding, so they come out as single CR or LF bytes in each of the
  // three encodings.
  const QString text = WithLineEnds(source.text, source.line_end);
  switch (source.encoding) {
    case SourceEncoding::Windows1252: {
      const std::string ansi = UnicodeToAnsi(text);
      return QByteArray(ansi.data(), static_cast<qsizetype>(ansi.size()));
    }
    case SourceEncoding::Utf8WithBom:
      return QByteArray(kUtf8Bom) + text.toUtf8();
    case SourceEncoding::Utf8:
      break;
  }
  return text.toUtf8();
}

QString WithLineEnds(const QString& text, LineEnd line_end) {
  if (line_end == LineEnd::Lf) return text;
  QString result = text;
  return result.replace(QLatin1Char('\n'),
                        line_end == LineEnd::Cr ? QStringLiteral("\r") : QStringLiteral("\r\n"));
}

QString WithNewlines(QString text) {
  // CR LF is replaced first, because replacing lone CRs first would turn each "\r\n" into two line
  // breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

bool FitsWindows1252(const QString& text) {
  // Round-trips the text through 1252: a character the code page cannot hold comes back changed,
  // so the comparison fails.
  return AnsiToUnicode(UnicodeToAnsi(text)) == text;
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

QString EncodingName(SourceEncoding encoding) {
  switch (encoding) {
    case SourceEncoding::Utf8WithBom:
      return QStringLiteral("UTF-8 with BOM");
    case SourceEncoding::Windows1252:
      return QStringLiteral("Windows-1252");
    case SourceEncoding::Utf8:
      break;
  }
  return QStringLiteral("UTF-8");
}

bool ReadSourceFile(const QString& path, SourceText& source, QString& error) {
  const QFileInfo info(path);
  if (!info.exists()) {
    error = QStringLiteral("Cannot open %1: there is no such file.").arg(Shown(path));
    return false;
  }
  if (info.isDir()) {
    error = QStringLiteral("Cannot open %1: it is a folder, not a file.").arg(Shown(path));
    return false;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    error = QStringLiteral("Cannot open %1: %2.").arg(Shown(path), file.errorString());
    return false;
  }
  const QByteArray bytes = file.readAll();
  // readAll reports no failure of its own, so the device's error state is checked after it.
  if (file.error() != QFileDevice::NoError) {
    error = QStringLiteral("Cannot read %1: %2.").arg(Shown(path), file.errorString());
    return false;
  }
  source = DecodeSource(bytes);
  return true;
}

bool WriteSourceFile(const QString& path, const SourceText& source, QString& error) {
  // Written beside the target and renamed over it, so a failed save leaves the old file whole.
  QSaveFile file(path);
  // write returns -1 on failure. Only commit renames the temporary file over the target, and a
  // QSaveFile that is never committed is discarded when it goes out of scope.
  const bool written = file.open(QIODevice::WriteOnly) && file.write(EncodeSource(source)) >= 0;
  if (written && file.commit()) return true;
  error = QStringLiteral("Cannot save %1: %2.").arg(Shown(path), file.errorString());
  return false;
}
