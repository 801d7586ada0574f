#!/usr/bin/env bash
# Builds everything and runs every test: the test suite, once more in an environment
# that holds only PATH and HOME (no locale), the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short run of every fuzz target
# (SONIVERT_FUZZ_SECONDS each, 60 by default). Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh test
./scripts/install-locales.sh
jobs=$(nproc)

echo "== Test suite"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"

echo "== Test suite in an environment of PATH and HOME alone"
env -i PATH="$PATH" HOME="$HOME" ctest --test-dir build/test --output-on-failure -j "$jobs"

echo "== Test suite under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSONIVERT_SANITIZE=ON
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" ctest --test-dir build/asan --output-on-failure -j "$jobs"

echo "== Fuzz targets, ${SONIVERT_FUZZ_SECONDS:-60} s each"
./scripts/fuzz.sh "${SONIVERT_FUZZ_SECONDS:-60}"
