#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tembrola need, and only
# those that are missing. Uses sudo when not run as root.
#   install-deps.sh                build and run
#   install-deps.sh --test         build, run and test
#   install-deps.sh --deb          build and the Debian package
#   install-deps.sh --fuzz         build and the fuzzers of `make fuzz` (clang, libFuzzer)
#   install-deps.sh --only P...    just the packages named (the benchmarks' players)
set -euo pipefail

BUILD_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  libcurl4-openssl-dev libssl-dev libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libmpg123-dev
  libpulse-dev libzip-dev libx11-dev libxcb1-dev
  librsvg2-bin
)
# The window is laid out for Liberation Sans (metric-compatible with the small sans face it
# was drawn for); Qt's own translations give standard buttons and dialogs the user's language.
# The model line of the hint line is set in a script face (URW's Chancery, Z003).
RUN_PACKAGES=(pulseaudio-utils xdg-utils fonts-liberation fonts-urw-base35 qt6-translations-l10n)
# CPack's Debian generator finds the package's dependencies with dpkg-shlibdeps, which needs
# file; the desktop files are checked with the desktop's own validators.
PACKAGE_PACKAGES=(dpkg-dev file desktop-file-utils appstream)
TEST_PACKAGES=(
  libgtest-dev libgmock-dev
  xvfb xauth xdotool x11-utils pulseaudio pulseaudio-utils trayer dbus dbus-x11
  playerctl  # drives the player over MPRIS2 in the end-to-end tests
  icecast2 ffmpeg sox python3 curl imagemagick openssl
  fonts-liberation fonts-urw-base35 qt6-translations-l10n
  "${PACKAGE_PACKAGES[@]}"
  # A real HTTP proxy with and without a login, for streams and the update check.
  tinyproxy
)

# The parsers' fuzzers are built with clang's libFuzzer (make fuzz); make test does not need them.
FUZZ_PACKAGES=(clang libfuzzer-14-dev)

want=("${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}")
if [ "${1:-}" = "--test" ]; then want+=("${TEST_PACKAGES[@]}"); fi
if [ "${1:-}" = "--deb" ]; then want+=("${PACKAGE_PACKAGES[@]}"); fi
if [ "${1:-}" = "--fuzz" ]; then want+=("${FUZZ_PACKAGES[@]}"); fi
if [ "${1:-}" = "--only" ]; then shift; want=("$@"); fi

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
