// SPDX-License-Identifier: MIT
// Replace All of the find bar on large units beside its floor, the same matches only found (no
// edit), at three sizes, so that a cost growing faster than the number of matches shows as a
// growing ratio. Then searches on one long line beside the least any search of it costs (its text
// taken once and one match run through it): a pattern that matches empty at every character, found
// forward and backward, and Replace All of a word found every few characters, beside the same
// edits made at places known beforehand, in a bare document and in the shown editor control.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>
#include <string>

#include "bench/bench_registry.h"
#include "host/editor/edit_control.h"
#include "host/editor/find_bar.h"

namespace quorvel {
namespace {

// Two matches of "Progress" as a whole word on each line.
QString Unit(int lines) {
  const QString line = QStringLiteral("   FProgress : Longint; { Progress of the Progress bar }\n");
  QString unit;
  unit.reserve(line.size() * lines);
  for (int i = 0; i < lines; ++i) unit += line;
  return unit;
}

QRegularExpression Pattern() {
  QString error;
  return *FindPattern({QStringLiteral("Progress"), true, true, false}, error);
}

// Times edit on a document that holds text afresh each time; setting the text is not timed.
template <typename Edit>
void EditFreshDocument(benchmark::State& state, const QString& text, const Edit& edit) {
  QTextDocument document;
  for (auto _ : state) {
    state.PauseTiming();
    document.setPlainText(text);
    state.ResumeTiming();
    edit(document);
  }
}

// Replace All of "Progress" (whole word, match case) by "Position" in text, timed.
void ReplaceProgressIn(benchmark::State& state, const QString& text) {
  const QRegularExpression pattern = Pattern();
  EditFreshDocument(state, text, [&pattern](QTextDocument& document) {
    benchmark::DoNotOptimize(
        ReplaceAllMatches(document, pattern, QStringLiteral("Position"), false));
  });
}

void ReplaceAll(benchmark::State& state, int lines) {
  ReplaceProgressIn(state, Unit(lines));
}

void FindAll(benchmark::State& state, int lines) {
  const QString unit = Unit(lines);
  const QRegularExpression pattern = Pattern();
  QTextDocument document;
  document.setPlainText(unit);
  for (auto _ : state) {
    int count = 0;
    for (QTextCursor at(&document); !(at = FindMatch(document, pattern, at, false)).isNull();) {
      ++count;
    }
    benchmark::DoNotOptimize(count);
  }
}

QRegularExpression RegularExpression(const QString& text) {
  QString error;
  return *FindPattern({text, true, false, true}, error);
}

// "x", then length characters that "x*" matches empty, then "x".
QString EmptyMatchesLine(qsizetype length) {
  return QStringLiteral("x") + QString(length, QLatin1Char('a')) + QStringLiteral("x");
}

// " Progress" again and again, length characters in all.
QString WordsLine(qsizetype length) {
  const QString word = QStringLiteral(" Progress");
  QString line;
  line.reserve(length + word.size());
  while (line.size() < length) line += word;
  line.truncate(length);
  return line;
}

// The floor: the line's text taken out of the document and one pattern run through all of it.
void OneLineFloor(benchmark::State& state, qsizetype length) {
  QTextDocument document;
  document.setPlainText(WordsLine(length) + QStringLiteral("x"));
  const QRegularExpression pattern = RegularExpression(QStringLiteral("x"));
  for (auto _ : state) {
    const QString text = LineText(document.firstBlock());
    benchmark::DoNotOptimize(text.indexOf(pattern));
  }
}

// From the first "x" to the last past every empty match between, or back again.
void EmptyMatches(benchmark::State& state, qsizetype length, bool backward) {
  QTextDocument document;
  document.setPlainText(EmptyMatchesLine(length));
  const QRegularExpression pattern = RegularExpression(QStringLiteral("x*"));
  QTextCursor from(&document);
  from.setPosition(backward ? static_cast<int>(length) + 1 : 1);
  for (auto _ : state) {
    const QTextCursor found = FindMatch(document, pattern, from, backward);
    if (found.selectionStart() != (backward ? 0 : length + 1)) state.SkipWithError("not found");
  }
}

void ReplaceAllOnOneLine(benchmark::State& state, qsizetype length) {
  ReplaceProgressIn(state, WordsLine(length));
}

// The edits of Replace All of "Progress" by "Position" in a WordsLine of length, made through a
// cursor in one edit block at places known beforehand, with no search at all.
void EditKnownPlaces(QTextDocument& document, qsizetype length) {
  constexpr qsizetype kWord = 8;  // "Progress", after a space
  QTextCursor edit(&document);
  edit.beginEditBlock();
  for (qsizetype at = 1; at + kWord <= length; at += kWord + 1) {
    edit.setPosition(static_cast<int>(at));
    edit.setPosition(static_cast<int>(at + kWord), QTextCursor::KeepAnchor);
    edit.insertText(QStringLiteral("Position"), QTextCharFormat());
  }
  edit.endEditBlock();
}

// The floor of Replace All: the text widget's own cost of the same edits.
void ReplaceKnownPlacesOnOneLine(benchmark::State& state, qsizetype length) {
  EditFreshDocument(state, WordsLine(length),
                    [length](QTextDocument& document) { EditKnownPlaces(document, length); });
}

// Replace All in the editor control, shown (highlighting, line numbers and all), or, its floor,
// the same edits at known places in a bare QPlainTextEdit, shown, that does not wrap either.
void ReplaceAllInEditor(benchmark::State& state, qsizetype length, bool bare) {
  const QString line = WordsLine(length);
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<QPlainTextEdit> editor;
    if (bare) {
      editor = std::make_unique<QPlainTextEdit>();
      editor->setLineWrapMode(QPlainTextEdit::NoWrap);
      editor->setPlainText(line);
    } else {
      auto control = std::make_unique<TEditControl>();
      control->Load(line, {});
      editor = std::move(control);
    }
    editor->resize(800, 600);
    editor->show();
    QCoreApplication::processEvents();
    state.ResumeTiming();
    if (bare) {
      EditKnownPlaces(*editor->document(), length);
    } else {
      ReplaceAllMatches(*editor->document(), Pattern(), QStringLiteral("Position"), false);
    }
    QCoreApplication::processEvents();  // what the edits leave for the widget to do
    state.PauseTiming();
    editor.reset();
    state.ResumeTiming();
  }
}

}  // namespace

void RegisterFindBenchmarks() {
  // Before the search went once through a line, it grew with the square of the line's length:
  // the smaller lengths are there to measure that in reasonable time.
  for (const qsizetype kib : {4, 8, 16, 32, 64, 1024, 2048, 4096, 8192}) {
    const std::string size = "/" + std::to_string(kib) + "k_chars";
    const qsizetype length = kib * 1024;
    benchmark::RegisterBenchmark(("find/one_line_floor" + size).c_str(), OneLineFloor, length)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("find/empty_matches_forward" + size).c_str(), EmptyMatches,
                                 length, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("find/empty_matches_backward" + size).c_str(), EmptyMatches,
                                 length, true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("find/replace_all_one_line" + size).c_str(), ReplaceAllOnOneLine,
                                 length)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("find/replace_known_places_floor" + size).c_str(),
                                 ReplaceKnownPlacesOnOneLine, length)
        ->Unit(benchmark::kMillisecond);
  }
  for (const qsizetype kib : {64, 256, 1024}) {
    const std::string size = "/" + std::to_string(kib) + "k_chars";
    benchmark::RegisterBenchmark(("find/editor_replace_all_one_line" + size).c_str(),
                                 ReplaceAllInEditor, kib * 1024, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("find/bare_editor_known_places_floor" + size).c_str(),
                                 ReplaceAllInEditor, kib * 1024, true)
        ->Unit(benchmark::kMillisecond);
  }
  for (const int thousands : {10, 50, 200}) {
    const std::string size = std::to_string(thousands) + "k_lines";
    benchmark::RegisterBenchmark(("find/replace_all/" + size).c_str(), ReplaceAll, thousands * 1000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("find/find_all/" + size).c_str(), FindAll, thousands * 1000)
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace quorvel
