#!/usr/bin/env bash
# Sets up, builds and runs every test: once in a normal build, once more with
# AddressSanitizer and UndefinedBehaviorSanitizer (clang), which also replays the
# fuzzer's corpus through the BMP reader.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -G Ninja -DPALCUT_WERROR=ON
cmake --build build
ctest --test-dir build --output-on-failure

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DPALCUT_SANITIZE=ON -DPALCUT_FUZZ=ON -DPALCUT_BENCH=OFF -DPALCUT_WERROR=ON
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure
