#!/usr/bin/env bash
# Installs the Debian packages palcut needs for one purpose:
#   setup.sh run    building and running the programs
#   setup.sh test   everything: also the tests, the sanitizer and fuzzing build,
#                   the X server of the smoke tests, the benchmarks, packaging,
#                   and the real readers of the data files (with their npm
#                   packages, into tests/readers/node_modules)
# (test when no purpose is given). Idempotent: packages already present are
# skipped, and apt is not touched at all when nothing is missing.
set -euo pipefail
purpose=${1:-test}

# Building and running: compiler, CMake, Ninja, Qt and the libraries the
# programs use (Clp solves the linear relaxation of palette packing), and
# fonts for the window (one of its messages is Korean).
run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev
  qt6-qpa-plugins
  libcli11-dev libspng-dev zlib1g-dev nlohmann-json3-dev libsimdjson-dev libstb-dev
  coinor-libclp-dev
  fonts-dejavu-core fonts-nanum
)

# Testing: all of the above, and the test and benchmark libraries, clang with
# its sanitizer runtimes, an X server with the tools that drive it, Pillow
# for the benchmarks, what builds and checks the Debian package, and the
# real readers of the data files: Chromium (for PixiJS and Phaser, which npm
# installs below), Tiled and Godot 3's headless server.
test_packages=(
  "${run_packages[@]}"
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev
  xvfb xauth x11-utils xdotool imagemagick
  python3 python3-pil
  strace
  file desktop-file-utils groff-base
  chromium tiled godot3-server
)

case "$purpose" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${test_packages[@]}") ;;
  *) echo "usage: setup.sh [run|test]" >&2; exit 2 ;;
esac
# Node.js and npm only when the machine has none: a newer one may already be
# installed from elsewhere.
if [ "$purpose" = test ]; then
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -ne 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
  echo "setup: installing ${missing[*]}" >&2
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# The readers' npm packages, exactly as locked, into tests/readers/node_modules;
# again only when the lock changed since the last install. No package's
# install script runs, so none fetches a browser of its own.
if [ "$purpose" = test ]; then
  readers=$(cd "$(dirname "$0")/../tests/readers" && pwd)
  lock=$(sha256sum "$readers/package-lock.json" | cut -d' ' -f1)
  if [ "$(cat "$readers/node_modules/.palcut-lock" 2>/dev/null)" != "$lock" ]; then
    echo "setup: installing the readers' npm packages in $readers/node_modules" >&2
    (cd "$readers" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >&2)
    echo "$lock" > "$readers/node_modules/.palcut-lock"
  fi
fi
