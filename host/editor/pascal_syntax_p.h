// SPDX-License-Identifier: MIT
// Object Pascal seen line by line, as the editor's highlighting needs it: which stretches of a
// line are keywords, comments, strings and numbers. Comments in { } and (* *) may span lines,
// so each line starts in the state the previous one ended in.
#pragma once

#include <QStringView>
#include <vector>

namespace quorvel {

enum class PascalState { Code = 0, BraceComment = 1, ParenComment = 2 };
enum class PascalToken { Keyword, Comment, String, Number };

struct PascalSpan {
  qsizetype start = 0;
  qsizetype length = 0;
  PascalToken token = PascalToken::Keyword;
};

struct PascalLine {
  std::vector<PascalSpan> spans;  // left to right, not overlapping
  PascalState end_state = PascalState::Code;
};

// Keywords match whatever their case; strings are 'quoted' with '' for a quote inside, and
// #13-style character codes count as strings.
PascalLine ScanPascalLine(QStringView line, PascalState start_state);
// The state ScanPascalLine would end the line in, found without listing the spans.
PascalState PascalEndState(QStringView line, PascalState start_state);

}  // namespace quorvel
