#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the build and the tests need, only those that are missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-private-dev libxcb1-dev libgl-dev libgtest-dev libgmock-dev
  fonts-dejavu-core
  libxcb1-dev time
  binutils xvfb xauth xclip fp-compiler acl attr
  openbox xdotool sway wtype wl-clipboard qt6-wayland
  clang libclang-rt-14-dev libbenchmark-dev
  qt6-svg-dev dpkg-dev lintian desktop-file-utils appstream groff-base man-db x11-utils
  dbus-daemon at-spi2-core python3-pyatspi
  lazarus-ide-gtk2 lcl-gtk2 lcl-units lazarus-src lcl-utils
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
