#!/usr/bin/env bash
# Sets up, builds and starts palcut.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DPALCUT_BENCH=OFF >/dev/null
cmake --build build --target palcut
exec build/src/app/palcut "$@"
