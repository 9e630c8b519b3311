#!/usr/bin/env bash
# Installs the Debian packages the program needs to build, run and be tested.
# Idempotent: when every package is present it only checks and returns.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev libqt6opengl6-dev qt6-charts-dev qt6-svg-dev qt6-translations-l10n
  qt6-image-formats-plugins
  libqt6sql6-sqlite libqt6sql6-psql
  libquazip1-qt6-dev libicu-dev libsqlite3-dev libpq-dev libsodium-dev libsane-dev libcanberra-dev
  postgresql fonts-noto-core
)
case "${1:-}" in
  # sqlite3: the shell the benchmarks run beside the program's own figures.
  --tests) packages+=(xvfb xauth xdotool sane-utils poppler-utils sqlite3) ;;
  # For looking at the program as a user sees it: screenshots, PDF pages.
  --look) packages+=(xvfb xauth sane-utils imagemagick poppler-utils xdotool) ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
