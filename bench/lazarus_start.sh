#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One start of a rebuilt Lazarus IDE (from tests/lazarus/rebuild_ide.sh FOLDER) on UNIT, until
# its source editor is shown; then the IDE is ended and reaped, so that a timer of this whole
# process sees the IDE's time and memory. Needs DISPLAY (with a window manager) and xdotool.
#
#   bench/lazarus_start.sh FOLDER UNIT
set -euo pipefail
folder=$1
unit=$2
config=$(mktemp -d)
cp -r "$folder/config/." "$config/"
"$folder/lazarus/lazarus" --pcp="$config" "$unit" >/dev/null 2>&1 &
ide=$!
trap 'kill "$ide" 2>/dev/null || true; wait "$ide" || true; rm -rf "$config"' EXIT
# A search can fail while windows come and go: ask again, at 10 ms steps.
until xdotool search --onlyvisible --name '^Source Editor$' >/dev/null 2>&1; do sleep 0.01; done
