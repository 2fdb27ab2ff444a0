#!/usr/bin/env bash
# Sets up, builds and runs every test: once in a normal build; once in a
# Release build as packagers make it, which also makes and checks the Debian
# package; and once more with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang), which also replays the fuzzer's corpus through the BMP reader.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test

export QT_QPA_PLATFORM=offscreen

# The options are all given: scripts/run.sh shares the build folder.
cmake -S . -B build -G Ninja -DPALCUT_WERROR=ON -DBUILD_TESTING=ON -DPALCUT_BENCH=ON
cmake --build build
ctest --test-dir build --output-on-failure --no-tests=error

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DPALCUT_WERROR=ON -DPALCUT_BENCH=OFF
cmake --build build-release
ctest --test-dir build-release --output-on-failure --no-tests=error
rm -f build-release/palcut_*.deb
(cd build-release && cpack)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-release/CMakeCache.txt)
bash tests/package/check_package.sh build-release/palcut_*.deb "$version"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DPALCUT_SANITIZE=ON -DPALCUT_FUZZ=ON -DPALCUT_BENCH=OFF -DPALCUT_WERROR=ON
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure --no-tests=error
