#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Draws the figures of docs/performance.md from the data the whole-process benchmarks wrote into
# DIR (open_show.dat, typing.dat, batch_linear.dat, find_long_line.dat): a PNG beside each data
# file. Needs gnuplot. A batch_linear_before.dat or find_long_line_before.dat there too (the same
# script run on an earlier build) is drawn beside.
#
#   bench/plot_figures.sh DIR
set -euo pipefail
dir=${1:?usage: bench/plot_figures.sh DIR}
command -v gnuplot >/dev/null || { echo "gnuplot is missing (Debian gnuplot-nox)" >&2; exit 1; }

if [[ -s $dir/open_show.dat ]]; then
  gnuplot <<EOF_PLOT
set terminal pngcairo size 1100,450 font "DejaVu Sans,10"
set output "$dir/open_show.png"
set multiplot layout 1,2 title "Opening a unit until its first paint (Xvfb, medians; host beside a bare QPlainTextEdit)"
set logscale xy
set xlabel "unit size (lines)"
set key top left
set grid
set format x "%.0s%c"
set ylabel "seconds"
plot "$dir/open_show.dat" using 1:2 with linespoints lw 2 pt 7 title "quorvel-host, wall", \
     "$dir/open_show.dat" using 1:3 with linespoints lw 2 pt 5 dt 2 title "floor, wall", \
     "$dir/open_show.dat" using 1:4 with linespoints lw 1 pt 6 title "quorvel-host, CPU", \
     "$dir/open_show.dat" using 1:5 with linespoints lw 1 pt 4 dt 2 title "floor, CPU"
unset logscale y
set ylabel "peak resident memory (MiB)"
set yrange [0:*]
plot "$dir/open_show.dat" using 1:6 with linespoints lw 2 pt 7 title "quorvel-host", \
     "$dir/open_show.dat" using 1:7 with linespoints lw 2 pt 5 dt 2 title "floor"
unset multiplot
EOF_PLOT
fi

if [[ -s $dir/batch_linear.dat ]]; then
  before_caret=""
  before_set=""
  if [[ -s $dir/batch_linear_before.dat ]]; then
    before_caret=", \"< grep '^caret' $dir/batch_linear_before.dat\" using 2:3 with linespoints lw 2 pt 9 dt 3 title \"open and search, before\""
    before_set=", \"< grep '^set' $dir/batch_linear_before.dat\" using 2:3 with linespoints lw 2 pt 9 dt 3 title \"set, time, before\""
  fi
  gnuplot <<EOF_PLOT
set terminal pngcairo size 1100,450 font "DejaVu Sans,10"
set output "$dir/batch_linear.png"
set multiplot layout 1,2 title "Batch mode's own work against reading alone (offscreen, medians)"
set grid
set key top left
set xlabel "line length (MB)"
set ylabel "seconds"
set xrange [0:*]
set yrange [0:*]
set title "caret after \"nothere\" at the end of one long line"
plot "< grep '^caret' $dir/batch_linear.dat" using 2:3 with linespoints lw 2 pt 7 title "open and search", \
     "< grep '^caret' $dir/batch_linear.dat" using 2:4 with linespoints lw 2 pt 5 dt 2 title "open alone" \
     $before_caret
set title "a script of one long set line against one of a comment"
set xlabel "script size (MB)"
set ylabel "seconds (thick), thousands of MiB (thin)"
plot "< grep '^set' $dir/batch_linear.dat" using 2:3 with linespoints lw 2 pt 7 title "set, time", \
     "< grep '^set' $dir/batch_linear.dat" using 2:4 with linespoints lw 2 pt 5 dt 2 title "comment (reading), time", \
     "< grep '^set' $dir/batch_linear.dat" using 2:(\$5/1000) with linespoints lw 1 pt 6 title "set, memory", \
     "< grep '^set' $dir/batch_linear.dat" using 2:(\$6/1000) with linespoints lw 1 pt 4 dt 2 title "comment, memory" \
     $before_set
unset multiplot
EOF_PLOT
fi

if [[ -s $dir/find_long_line.dat ]]; then
  before=""
  if [[ -s $dir/find_long_line_before.dat ]]; then
    before=", \"< grep '^empty_matches_forward' $dir/find_long_line_before.dat\" using 2:3 with linespoints lw 1 pt 7 dt 3 lc 1 title \"x* forward, before\", \
      \"< grep '^empty_matches_backward' $dir/find_long_line_before.dat\" using 2:3 with linespoints lw 1 pt 9 dt 3 lc 2 title \"x* backward, before\", \
      \"< grep '^replace_all_one_line' $dir/find_long_line_before.dat\" using 2:3 with linespoints lw 1 pt 5 dt 3 lc 3 title \"Replace All, before\""
  fi
  gnuplot <<EOF_PLOT
set terminal pngcairo size 800,500 font "DejaVu Sans,10"
set output "$dir/find_long_line.png"
set title "Searches on one long line (offscreen, in process, medians of CPU time)"
set logscale xy
set grid
set key bottom right
set xlabel "line length (thousands of characters)"
set ylabel "milliseconds"
plot "< grep '^empty_matches_forward' $dir/find_long_line.dat" using 2:3 with linespoints lw 2 pt 7 lc 1 title "x* forward", \
     "< grep '^empty_matches_backward' $dir/find_long_line.dat" using 2:3 with linespoints lw 2 pt 9 lc 2 title "x* backward", \
     "< grep '^replace_all_one_line' $dir/find_long_line.dat" using 2:3 with linespoints lw 2 pt 5 lc 3 title "Replace All of a word every 9 characters", \
     "< grep '^replace_known_places_floor' $dir/find_long_line.dat" using 2:3 with linespoints lw 2 pt 4 dt 2 lc 3 title "floor: the same edits at places known", \
     "< grep '^one_line_floor' $dir/find_long_line.dat" using 2:3 with linespoints lw 2 pt 4 dt 2 lc 8 title "floor: the line's text taken, one match run" \
     $before
EOF_PLOT
fi

if [[ -s $dir/typing.dat ]]; then
  gnuplot <<EOF_PLOT
set terminal pngcairo size 1100,450 font "DejaVu Sans,10"
set output "$dir/typing.png"
set multiplot layout 1,2 title "A key press to its character painted (Xvfb, medians; host window beside a bare QPlainTextEdit)"
set logscale x
set format x "%.0s%c"
set xlabel "unit size (lines)"
set grid
set key top left
set yrange [0:*]
set ylabel "milliseconds"
set title "one key"
plot "< grep ' middle ' $dir/typing.dat" using 1:3 with linespoints lw 2 pt 7 title "quorvel-host, caret in the middle", \
     "< grep ' middle ' $dir/typing.dat" using 1:4 with linespoints lw 2 pt 5 dt 2 title "floor, caret in the middle", \
     "< grep ' end ' $dir/typing.dat" using 1:3 with linespoints lw 1 pt 6 title "quorvel-host, caret at the end", \
     "< grep ' end ' $dir/typing.dat" using 1:4 with linespoints lw 1 pt 4 dt 2 title "floor, caret at the end"
set title "100 keys at once (a held key), caret at the end"
plot "< grep ' hold ' $dir/typing.dat" using 1:3 with linespoints lw 2 pt 7 title "quorvel-host", \
     "< grep ' hold ' $dir/typing.dat" using 1:4 with linespoints lw 2 pt 5 dt 2 title "floor"
unset multiplot
EOF_PLOT
fi
