// A source file as the editor holds it: the text with "\n" line breaks, plus the line-end style
// and the encoding it is written back with.
#pragma once

#include <QByteArray>
#include <QString>

enum class LineEnd { CrLf, Lf, Cr };
enum class SourceEncoding { Utf8, Utf8WithBom, Windows1252 };

struct SourceText {
  QString text;  // line breaks are "\n"
  LineEnd line_end = LineEnd::CrLf;
  SourceEncoding encoding = SourceEncoding::Utf8;
};

// The most frequent line end decides (CR LF on a tie, and when there is none). Bytes that are not
// UTF-8 are read as code page 1252, the encoding of units from the add-in's time.
SourceText DecodeSource(const QByteArray& bytes);
// The text with the line ends of its style, in its encoding.
QByteArray EncodeSource(const SourceText& source);
// "\n" replaced by the line end of the style.
QString WithLineEnds(const QString& text, LineEnd line_end);
// CR LF and lone CR each become one "\n".
QString WithNewlines(QString text);
// Whether every character of the text survives code page 1252.
bool FitsWindows1252(const QString& text);

// "CR LF", "LF" or "CR"; "UTF-8", "UTF-8 with BOM" or "Windows-1252".
QString LineEndName(LineEnd line_end);
QString EncodingName(SourceEncoding encoding);

// Read and write whole files. On failure they return false and say why in error.
bool ReadSourceFile(const QString& path, SourceText& source, QString& error);
bool WriteSourceFile(const QString& path, const SourceText& source, QString& error);
