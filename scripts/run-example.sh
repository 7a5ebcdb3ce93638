#!/usr/bin/env bash
# Builds zal and runs it on a scratch copy of the example watershed. The
# example's zal_responses.txt answers every question; pauses go on at the end
# of input. Output files are left in build/example-run/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/ensure-tools.sh"
# The release build folder, set up as the README's build by hand sets it up
# (the tests stay in it for ctest), of which only zal is built here.
cmake -S "$top" -B "$top/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build/release" --target zal
run_dir="$top/build/example-run"
rm -rf "$run_dir"
mkdir -p "$run_dir"
cp -r "$top/examples/demo/." "$run_dir/"
cd "$run_dir"
"$top/build/release/utilities/zal" "$@" </dev/null
