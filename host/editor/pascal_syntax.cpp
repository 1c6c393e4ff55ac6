// SPDX-License-Identifier: MIT
#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

#include "host/editor/pascal_syntax_p.h"

namespace quorvel {
namespace {

// Reserved words and the directives a component author meets in class declarations, in
// lower case and sorted.
constexpr std::string_view kKeywords[] = {
    "absolute",
    "abstract",
    "and",
    "array",
    "as",
    "asm",
    "begin",
    "case",
    "class",
    "const",
    "constructor",
    "default",
    "destructor",
    "div",
    "do",
    "downto",
    "dynamic",
    "else",
    "end",
    "except",
    "exports",
    "external",
    "file",
    "finalization",
    "finally",
    "for",
    "forward",
    "function",
    "goto",
    "if",
    "implementation",
    "in",
    "inherited",
    "initialization",
    "inline",
    "interface",
    "is",
    "label",
    "library",
    "message",
    "mod",
    "nil",
    "nodefault",
    "not",
    "object",
    "of",
    "or",
    "override",
    "packed",
    "private",
    "procedure",
    "program",
    "property",
    "protected",
    "public",
    "published",
    "raise",
    "read",
    "record",
    "repeat",
    "set",
    "shl",
    "shr",
    "stored",
    "string",
    "then",
    "to",
    "try",
    "type",
    "unit",
    "until",
    "uses",
    "var",
    "virtual",
    "while",
    "with",
    "write",
    "xor",
};
// The lookup in IsKeyword is a binary search, which gives wrong answers on an unsorted table, so a
// word added out of order stops the build here.
static_assert(std::is_sorted(std::begin(kKeywords), std::end(kKeywords)));

// The length of the longest entry, fourteen letters for "implementation" and "initialization". It
// sizes the stack buffer that IsKeyword folds a word into.
constexpr std::size_t kLongestKeyword =
    std::max_element(std::begin(kKeywords), std::end(kKeywords),
                     [](auto a, auto b) { return a.size() < b.size(); }) -> size();

// Keywords are ASCII, so the word is folded to lower case on the stack, never on the heap.
bool IsKeyword(QStringView word) {
  // A longer word cannot be a keyword, and this check also keeps the loop below inside the buffer.
  if (static_cast<std::size_t>(word.size()) > kLongestKeyword) return false;
  std::array<char, kLongestKeyword> lower{};
  for (qsizetype i = 0; i < word.size(); ++i) {
    const char16_t c = word[i].unicode();
    // Any character outside ASCII rules out a keyword, since every entry in the table is ASCII.
    if (c >= 0x80) return false;
    lower[static_cast<std::size_t>(i)] =
        static_cast<char>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c);
  }
  // Only the first word.size() bytes are compared, so the zeros left in the buffer past the word
  // do not matter.
  const std::string_view folded(lower.data(), static_cast<std::size_t>(word.size()));
  return std::binary_search(std::begin(kKeywords), std::end(kKeywords), folded);
}

bool IsIdentifierStart(QChar c) {
  return c.isLetter() || c == u'_';
}
bool IsIdentifierPart(QChar c) {
  return c.isLetterOrNumber() || c == u'_';
}
bool IsHexDigit(QChar c) {
  return c.isDigit() || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Walks one line left to right with at_ as its cursor. Each token method starts at at_ and leaves
// it just past what it took, and result_.end_state carries the comment state in and out.
class LineScanner {
 public:
  // Without spans_wanted only the end state is worked out: no spans, no keyword look-ups.
  LineScanner(QStringView line, PascalState state, bool spans_wanted)
      : line_(line), spans_wanted_(spans_wanted) {
    result_.end_state = state;
  }

  PascalLine Scan() {
    // A line that starts inside a comment first runs to that comment's close, from column 0.
    if (result_.end_state != PascalState::Code) Comment(0, result_.end_state);
    while (at_ < line_.size()) Token();
    return std::move(result_);
  }

 private:
  bool At(qsizetype i, char16_t c) const { return i < line_.size() && line_[i] == c; }

  // Spans of no length are dropped, and so is every span when only the end state is wanted.
  void Add(qsizetype start, PascalToken token) {
    if (spans_wanted_ && at_ > start) result_.spans.push_back({start, at_ - start, token});
  }

  // Runs to the comment's close, or to the end of the line with the comment still open.
  void Comment(qsizetype start, PascalState kind) {
    const QStringView close = kind == PascalState::BraceComment ? QStringView(u"}") : u"*)";
    // The search starts at at_, after the opener, so in "(*)" the opener's own star does not close
    // the comment.
    const qsizetype end = line_.indexOf(close, at_);
    at_ = end < 0 ? line_.size() : end + close.size();
    // An unclosed comment leaves its kind as the end state, which the next line then starts in.
    result_.end_state = end < 0 ? kind : PascalState::Code;
    Add(start, PascalToken::Comment);
  }

  void Token() {
    const qsizetype start = at_;
    const QChar c = line_[at_];
    if (c == u'{') {
      ++at_;
      return Comment(start, PascalState::BraceComment);
    }
    if (c == u'(' && At(at_ + 1, u'*')) {
      at_ += 2;
      return Comment(start, PascalState::ParenComment);
    }
    if (c == u'/' && At(at_ + 1, u'/')) {
      at_ = line_.size();
      return Add(start, PascalToken::Comment);
    }
    if (c == u'\'' || c == u'#') return String(start);
    if (IsIdentifierStart(c)) return Identifier(start);
    // A dollar sign begins a number only when a hex digit follows it; a lone $ falls through and
    // is stepped over like any other character.
    if (c.isDigit() || (c == u'$' && at_ + 1 < line_.size() && IsHexDigit(line_[at_ + 1]))) {
      return Number(start);
    }
    ++at_;
  }

  // A run of 'quoted' parts and #codes is one string; an unclosed quote ends at the line's end.
  void String(qsizetype start) {
    while (at_ < line_.size()) {
      if (line_[at_] == u'\'') {
        ++at_;
        // Stops on a quote that no second quote follows; a doubled quote is stepped over as two
        // characters, so 'it''s' ends at its last quote.
        while (at_ < line_.size() && !(line_[at_] == u'\'' && !At(at_ + 1, u'\''))) {
          at_ += line_[at_] == u'\'' ? 2 : 1;
        }
        if (at_ < line_.size()) ++at_;
      } else if (line_[at_] == u'#') {
        ++at_;
        const bool hex = At(at_, u'$');
        if (hex) ++at_;
        while (at_ < line_.size() && (hex ? IsHexDigit(line_[at_]) : line_[at_].isDigit())) ++at_;
      } else {
        // Anything but a quote or # ends the run, so 'a'#13'b' is one span while 'a' 'b' is two.
        break;
      }
    }
    Add(start, PascalToken::String);
  }

  void Identifier(qsizetype start) {
    while (at_ < line_.size() && IsIdentifierPart(line_[at_])) ++at_;
    if (spans_wanted_ && IsKeyword(line_.mid(start, at_ - start))) Add(start, PascalToken::Keyword);
  }

  // $1F, 42, 3.14, 1E6; the dots of a range (1..10) are not part of the number.
  void Number(qsizetype start) {
    const bool hex = line_[at_] == u'$';
    ++at_;
    while (at_ < line_.size()) {
      const QChar c = line_[at_];
      const bool decimal_part =
          c.isDigit() || c == u'e' || c == u'E' || (c == u'.' && !At(at_ + 1, u'.'));
      // Hex numbers take only hex digits, and decimal ones take digits, dots and the exponent
      // letter, so 1E6 and 3.14 are one span each.
      if (hex ? !IsHexDigit(c) : !decimal_part) break;
      ++at_;
    }
    Add(start, PascalToken::Number);
  }

  QStringView line_;
  bool spans_wanted_;
  qsizetype at_ = 0;
  PascalLine result_;
};

}  // namespace

PascalLine ScanPascalLine(QStringView line, PascalState start_state) {
  return LineScanner(line, start_state, true).Scan();
}

// Both functions run the same scanner, so this end state matches the one ScanPascalLine gives for
// the same line and start state.
PascalState PascalEndState(QStringView line, PascalState start_state) {
  return LineScanner(line, start_state, false).Scan().end_state;
}

}  // namespace quorvel
