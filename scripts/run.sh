#!/usr/bin/env bash
# Sets up, builds and starts palcut; arguments go to palcut (e.g. a picture).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
cmake -S . -B build -G Ninja -DBUILD_TESTING=OFF -DPALCUT_BENCH=OFF >/dev/null
cmake --build build --target palcut
exec build/src/app/palcut "$@"
