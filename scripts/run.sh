#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and starts the host editor with the add-in loaded, on the
# example unit (or on the files given). Without a display it plays the demo script in batch
# mode instead and prints the finished unit.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -DQUORVEL_TESTS=OFF -DQUORVEL_SANITIZE=OFF -DQUORVEL_FUZZ=OFF >/dev/null
cmake --build build -j"$(nproc)" --target quorvel-host quorvel >/dev/null

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): playing examples/demo.script in" \
       "batch mode on examples/gauges.pas. With a display this command opens the editor." >&2
  exec build/bin/quorvel-host --batch examples/demo.script examples/gauges.pas
fi

if [[ $# -gt 0 ]]; then
  exec build/bin/quorvel-host "$@"
fi
# A copy of the example, so that saving in the editor leaves the bundled unit as it is.
mkdir -p build/examples
[[ -f build/examples/gauges.pas ]] || cp examples/gauges.pas build/examples/gauges.pas
exec build/bin/quorvel-host build/examples/gauges.pas
