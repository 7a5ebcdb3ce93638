#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test twice: once in
# a normal build and once under AddressSanitizer and UndefinedBehaviorSanitizer.
# The sanitizer build writes its outputs in pieces of 256 bytes, not 1 MB, so
# that the fixtures, all far below 1 MB, pass every hand-over of text to a file.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/ensure-tools.sh" tests
jobs=$(nproc 2>/dev/null || echo 2)
for variant in test asan; do
  dir="$top/build/$variant"
  flags=(-DZAL_WERROR=ON)
  [ "$variant" = asan ] && flags+=(-DZAL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DZAL_FLUSH_BYTES=256)
  echo "== $variant build"
  cmake -S "$top" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
  cmake --build "$dir"
  echo "== $variant tests"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
done
