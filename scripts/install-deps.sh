#!/usr/bin/env bash
# Installs every Debian package Orvellar needs to build, run and test.
# Idempotent: prints nothing and installs nothing when all is there.
set -euo pipefail

packages=(
  build-essential
  cmake
  ninja-build
  lld
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  libssl-dev
  libxml2-utils
  libxml2-dev
  locales
  tzdata
  libsqlite3-dev
  sqlite3
  libpq-dev
  postgresql
  qt6-base-dev
  qt6-translations-l10n
  xdg-utils # xdg-open: the planner opens the hours report with the desktop's program for it
  libgl-dev
  curl
  apache2-utils
  wrk
  libpoco-dev # the HTTP benchmark's peer server only; nothing of the product links it
  python3-dbfread
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The date and holiday tests also run under a German numeric locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  if [ -f /etc/locale.gen ]; then
    $sudo sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    $sudo locale-gen >/dev/null
  fi
fi
