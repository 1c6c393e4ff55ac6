#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Draws the figures of docs/performance.md from the data the whole-process benchmarks wrote into
# DIR (open_show.dat, batch_linear.dat): a PNG beside each data file. Needs gnuplot.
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
     "< grep '^caret' $dir/batch_linear.dat" using 2:4 with linespoints lw 2 pt 5 dt 2 title "open alone", \
     "< grep '^caret' $dir/batch_linear.dat" using 2:(\$3-\$4) with linespoints lw 1 pt 6 title "the search (difference)"
set title "a script of one long set line against one of a comment"
set xlabel "script size (MB)"
set ylabel "seconds (lines), MiB / 1000 (bars)"
plot "< grep '^set' $dir/batch_linear.dat" using 2:3 with linespoints lw 2 pt 7 title "set, time", \
     "< grep '^set' $dir/batch_linear.dat" using 2:4 with linespoints lw 2 pt 5 dt 2 title "comment (reading), time", \
     "< grep '^set' $dir/batch_linear.dat" using 2:(\$5/1000) with linespoints lw 1 pt 6 title "set, memory", \
     "< grep '^set' $dir/batch_linear.dat" using 2:(\$6/1000) with linespoints lw 1 pt 4 dt 2 title "comment, memory"
unset multiplot
EOF_PLOT
fi
