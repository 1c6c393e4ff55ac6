/*
 * Checks that DecodeSource turns file bytes into a SourceText whose text is UTF-8 with "\n"
 * breaks, plus a detected line end and encoding, and that EncodeSource writes that SourceText back
 * in the same line end and encoding. A table of byte cases drives one parameterised test. A second
 * test checks that ReadSourceFile and WriteSourceFile return false and fill an exact message on
 * failure.
 */
#include "source_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

namespace {

// Copies exactly text.size() bytes, so raw bytes such as 0xE9 or 0x80 pass through unchanged and
// nothing stops at a NUL.
QByteArray Bytes(const std::string& text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

struct DecodeCase {
  const char* name;
  std::string file;
  std::string text;  // UTF-8, line breaks "\n"
  // Expected result of LineEndName and EncodingName for the decoded source.
  const char* line_end;
  const char* encoding;
  std::string saved;  // the same text written back
};

class SourceFileText : public testing::TestWithParam<DecodeCase> {};

TEST_P(SourceFileText, KeepsLineEndsAndEncodingFromReadToWrite) {
  const DecodeCase& c = GetParam();
  const SourceText source = DecodeSource(Bytes(c.file));
  EXPECT_EQ(source.text.toStdString(), c.text);
  EXPECT_EQ(LineEndName(source.line_end).toStdString(), c.line_end);
  EXPECT_EQ(EncodingName(source.encoding).toStdString(), c.encoding);
  EXPECT_EQ(EncodeSource(source).toStdString(), c.saved);
}

// Empty or break-free files default to CR LF. Otherwise the most common break wins: "MostlyLf" has
// two LF to one CR LF and is saved all LF. A one-to-one tie goes to CR LF, and the saved file then
// uses it everywhere. Bytes that are not UTF-8 come back as Windows-1252.
const DecodeCase kFiles[] = {
    {"CrLf", "Unit A;\r\nEnd.\r\n", "Unit A;\nEnd.\n", "CR LF", "UTF-8", "Unit A;\r\nEnd.\r\n"},
    {"Lf", "Unit A;\nEnd.\n", "Unit A;\nEnd.\n", "LF", "UTF-8", "Unit A;\nEnd.\n"},
    {"Cr", "Unit A;\rEnd.\r", "Unit A;\nEnd.\n", "CR", "UTF-8", "Unit A;\rEnd.\r"},
    {"EmptyIsCrLf", "", "", "CR LF", "UTF-8", ""},
    {"NoLineEndIsCrLf", "End.", "End.", "CR LF", "UTF-8", "End."},
    {"MostlyLf", "a\nb\nc\r\n", "a\nb\nc\n", "LF", "UTF-8", "a\nb\nc\n"},
    {"TieGoesToCrLf", "a\r\nb\n", "a\nb\n", "CR LF", "UTF-8", "a\r\nb\r\n"},
    {"Utf8", "{ Größe }\n", "{ Größe }\n", "LF", "UTF-8", "{ Größe }\n"},
    {"Utf8WithBom", "\xEF\xBB\xBF{ é }\r\n", "{ é }\n", "CR LF", "UTF-8 with BOM",
     "\xEF\xBB\xBF{ é }\r\n"},
    {"CodePage1252", "{ caf\xE9 \x80 }\r\n", "{ café € }\n", "CR LF", "Windows-1252",
     "{ caf\xE9 \x80 }\r\n"},
};
// Each case's name becomes its test name, e.g. Files/SourceFileText.TieGoesToCrLf.
INSTANTIATE_TEST_SUITE_P(Files, SourceFileText, testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SourceFile, FailuresSayWhatWentWrong) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Kept so the working folder can be put back after the cases.
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(folder.path()));  // so the messages show short paths
  ASSERT_TRUE(QDir().mkdir(QStringLiteral("units")));
  const struct {
    const char* path;
    bool write;
    const char* error;
  } cases[] = {
      {"missing.pas", false, "Cannot open missing.pas: there is no such file."},
      {"units", false, "Cannot open units: it is a folder, not a file."},
      {"no/such/folder/a.pas", true,
       "Cannot save no/such/folder/a.pas: No such file or directory."},
      {"units", true, "Cannot save units: Filename refers to a directory."},
  };
  // Write cases save a default SourceText; only the failure and its message matter.
  for (const auto& c : cases) {
    SourceText source;
    QString error;
    const QString path = QString::fromUtf8(c.path);
    const bool done =
        c.write ? WriteSourceFile(path, source, error) : ReadSourceFile(path, source, error);
    EXPECT_FALSE(done) << c.path;
    EXPECT_EQ(error.toStdString(), c.error);
  }
  QDir::setCurrent(previous);
}

}  // namespace
