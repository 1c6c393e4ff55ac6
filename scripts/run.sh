#!/usr/bin/env bash
# Installs what is missing, builds, and starts the host editor with the add-in loaded.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -DQUORVEL_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target quorvel-host quorvel >/dev/null

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "quorvel-host needs a display: set DISPLAY (X11) or WAYLAND_DISPLAY and run this again." >&2
  exit 1
fi
exec build/bin/quorvel-host "$@"
