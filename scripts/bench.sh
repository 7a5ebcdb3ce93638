#!/usr/bin/env bash
# Builds the benchmarks in a release build and runs them: every one, or those
# named (bash scripts/bench.sh bench_drainage). Each prints its own figures and
# the ratios it measures in the same run; nothing here is a pass or a fail.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/ensure-tools.sh"
dir="$top/build/release"
# The release build folder of the README's build by hand (the tests stay in
# it for ctest), of which only the benchmarks are built here.
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAL_BENCH=ON >/dev/null
cmake --build "$dir" --target benchmarks
names=("$@")
if [ "${#names[@]}" -eq 0 ]; then
  for exe in "$dir"/bench/bench_*; do [ -x "$exe" ] && names+=("$(basename "$exe")"); done
fi
for name in "${names[@]}"; do
  echo "== $name"
  "$dir/bench/$name"
  echo
done
