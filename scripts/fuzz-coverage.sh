#!/usr/bin/env bash
# What the fuzz targets reach: fuzzes each target for a given time from its
# seeds (scripts/fuzz.sh, starting each named target's corpus afresh), then
# replays the corpus and the seeds through the targets built with source
# coverage and prints, per target, the lines and branches of common/ and
# utilities/ that they run, and for the parameter readers how many inputs
# reached the checks after the file is read:
#   scripts/fuzz-coverage.sh [seconds] [target...]
# With 0 seconds the corpus already in build/fuzz/corpus/ is replayed as it
# is. Targets run ZAL_FUZZ_PARALLEL at once (default 2 here). The coverage
# build is in build/fuzz-coverage/, the merged profiles and llvm-cov's
# per-file reports in build/fuzz-coverage/report/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-120}
[ $# -gt 0 ] && shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  # The targets fuzz.sh runs by default.
  read -r -a targets <<<"$(sed -n 's/^all=(\(.*\))$/\1/p' "$top/scripts/fuzz.sh")"
fi
fuzz="$top/build/fuzz"
dir="$top/build/fuzz-coverage"
report="$dir/report"

# The function whose entries count the inputs that read a parameter file
# through to its checks: each target calls its reader once per input, so the
# function's execution count over a replay is that number of inputs.
declare -A final_checks=(
  [par_csv]=check_and_derive
  [par_parser]=check_and_derive
  [par_positional]=spread_river_classes
)

if [ "$seconds" -gt 0 ]; then
  for t in "${targets[@]}"; do rm -rf "$fuzz/corpus/$t"; done
  started=$(date +%s)
  status=0
  ZAL_FUZZ_PARALLEL=${ZAL_FUZZ_PARALLEL:-2} bash "$top/scripts/fuzz.sh" "$seconds" "${targets[@]}" || status=$?
  echo "== fuzz.sh $seconds took $(($(date +%s) - started)) s (exit status $status)"
fi

bash "$top/scripts/ensure-tools.sh" fuzz
if ! command -v llvm-profdata >/dev/null 2>&1 || ! command -v llvm-cov >/dev/null 2>&1; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq llvm-14
  PATH="/usr/lib/llvm-14/bin:$PATH"
fi
echo "== coverage build"
CXX=clang++ cmake -S "$top" -B "$dir" -G Ninja -DZAL_FUZZ=ON -DZAL_FUZZ_COVERAGE=ON -DZAL_TESTS=OFF \
  -DZAL_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" >/dev/null
cmake --build "$dir" -j "${ZAL_FUZZ_BUILD_JOBS:-3}" --target $(printf 'fuzz_%s ' "${targets[@]}")

echo "== replaying"
rm -rf "$report"
mkdir -p "$report"
tmp=/dev/shm
[ -d "$tmp" ] && [ -w "$tmp" ] || tmp=${TMPDIR:-/tmp}
tmp=$(mktemp -d "$tmp/zal-fuzz-coverage.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# "covered/total (percent)" from the columns of llvm-cov's TOTAL line that
# hold a count and its missed count.
covered() {  # covered TOTAL-LINE COUNT-COLUMN
  awk -v c="$2" '{ n = $c; m = $(c + 1); printf "%d/%d (%.1f%%)", n - m, n, n ? 100 * (n - m) / n : 0 }' <<<"$1"
}

printf '%-15s %7s  %-22s %-22s %s\n' target inputs lines branches "reached final checks"
failed=0
for t in "${targets[@]}"; do
  inputs=()
  for d in "$fuzz/corpus/$t" "$fuzz/seeds/$t"; do [ -d "$d" ] && inputs+=("$d"); done
  count=0
  [ ${#inputs[@]} -gt 0 ] && count=$(find "${inputs[@]}" -type f | wc -l)
  if [ "$count" -eq 0 ]; then
    printf '%-15s %7s  no corpus: run with seconds > 0\n' "$t" 0
    failed=1
    continue
  fi
  bin="$dir/fuzz/fuzz_$t"
  if ! LLVM_PROFILE_FILE="$report/$t.profraw" ZAL_FUZZ_TMP=$tmp "$bin" "${inputs[@]}" >"$report/$t.log" 2>&1; then
    printf '%-15s %7s  the replay failed: see %s\n' "$t" "$count" "$report/$t.log"
    failed=1
    continue
  fi
  llvm-profdata merge -sparse -o "$report/$t.profdata" "$report/$t.profraw"
  rm -f "$report/$t.profraw"
  llvm-cov report "$bin" -instr-profile="$report/$t.profdata" "$top/common" "$top/utilities" >"$report/$t.txt"
  total=$(grep '^TOTAL' "$report/$t.txt")
  # TOTAL regions missed cover functions missed executed lines missed cover
  # branches missed cover
  lines=$(covered "$total" 8)
  branches=$(covered "$total" 11)
  reached=
  if [ -n "${final_checks[$t]:-}" ]; then
    shown=$(llvm-profdata show --function="${final_checks[$t]}" "$report/$t.profdata")
    if [ "$(sed -n 's/^Functions shown: //p' <<<"$shown")" = 1 ]; then
      reached="$(sed -n 's/^ *Function count: //p' <<<"$shown") (${final_checks[$t]})"
    else
      reached="? (${final_checks[$t]} names no single function)"
    fi
  fi
  printf '%-15s %7s  %-22s %-22s %s\n' "$t" "$count" "$lines" "$branches" "$reached"
done
exit "$failed"
