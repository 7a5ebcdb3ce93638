#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer; assertions and the library's bounds checks on)
# and runs each for a given time:
#   scripts/fuzz.sh [seconds] [target...]
# Targets: map responses nca_r2s dem_r2s class_csv class_txt par_csv
# par_parser par_positional sdc questions (default: all).
# At most ZAL_FUZZ_PARALLEL targets (default 3) run at once. Seed corpora are
# built afresh from tests/fixtures/ and examples/demo/; what a target finds
# (crash, sanitizer report, hang over 10 s, memory over 2048 MB) is kept in
# build/fuzz/findings/<target>/ and makes the script exit non-zero; a finding
# once mended goes in fuzz/regressions/<target>/, a seed of every run. The
# fuzzing build stops at grids larger than it takes (ZAL_FUZZ_LARGEST_GRID):
# a few bytes of repeat counts can describe a grid of gigabytes.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
all=(map responses nca_r2s dem_r2s class_csv class_txt par_csv par_parser par_positional sdc questions)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
parallel=${ZAL_FUZZ_PARALLEL:-3}
dir="$top/build/fuzz"

bash "$top/scripts/ensure-tools.sh" fuzz
echo "== fuzz build"
CXX=clang++ cmake -S "$top" -B "$dir" -G Ninja -DZAL_FUZZ=ON -DZAL_TESTS=OFF -DZAL_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCMAKE_CXX_FLAGS="-D_GLIBCXX_ASSERTIONS" >/dev/null
cmake --build "$dir" -j "${ZAL_FUZZ_BUILD_JOBS:-3}" --target $(printf 'fuzz_%s ' "${targets[@]}")

# ---- seed corpora
seeds="$dir/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"
n=0
seed() {  # seed TARGET FILE...
  local t=$1
  shift
  mkdir -p "$seeds/$t"
  for f in "$@"; do
    [ -f "$f" ] || continue
    n=$((n + 1))
    cp "$f" "$seeds/$t/$(basename "$f").$n"
  done
}
# A fixed-column copy of a free-format map: a first line that is no comment,
# the header as it is, then the rows in fields of 4 columns (directions 2).
fixed_copy() {
  awk 'BEGIN { print "Fixed-column map" }
       head == 0 { if ($0 ~ /^:endHeader/) head = 1; if ($0 !~ /^#/) print; next }
       /^[A-Za-z]/ { block++; print; next }
       { w = (block == 3) ? 2 : 4; s = ""; for (i = 1; i <= NF; i++) s = s sprintf("%" w "d", $i); print s }' "$1"
}
shopt -s nullglob
maps=("$top"/tests/fixtures/*/*.map "$top"/tests/fixtures/hostile/*/*.map "$top"/examples/demo/*.map)
seed map "${maps[@]}"
for m in "${maps[@]}"; do
  n=$((n + 1))
  fixed_copy "$m" >"$seeds/map/fixed-$(basename "$m").$n"
done
# A map with the most comment lines kept, 999: one line more is too many.
awk 'NR == FNR { if (!done && /^#/) n++; else done = 1; next }
     FNR == 1 { for (i = n; i < 999; i++) print "#" } { print }' \
  "$top/tests/fixtures/nca_dem/basin.map" "$top/tests/fixtures/nca_dem/basin.map" >"$seeds/map/comments-basin.map"
seed responses "$top"/tests/fixtures/*/zal_responses.txt "$top"/examples/demo/zal_responses.txt
seed nca_r2s "$top"/tests/fixtures/*/nca.r2s "$top"/tests/fixtures/hostile/*/nca.r2s
seed dem_r2s "$top"/tests/fixtures/*/*.r2s "$top"/tests/fixtures/hostile/*/*.r2s
seed class_csv "$top"/tests/fixtures/*/class_combine.csv
seed class_txt "$top"/tests/fixtures/*/class_combine.txt
seed par_csv "$top"/tests/fixtures/params/*.csv "$top"/tests/fixtures/legacy/*.par
seed par_parser "$top"/tests/fixtures/params/*.csv
# Keyword files of an optimisation run (ddsflg 1: the tests of a3 and a4, the
# override beside the file) and of latitudes per cell (flgevp2 4).
for f in "$top"/tests/fixtures/params/*.csv; do
  for t in par_csv par_parser; do
    n=$((n + 1))
    sed 's/^\(:ddsflg, *\)0/\11/' "$f" >"$seeds/$t/dds-$(basename "$f").$n"
    sed 's/^\(:flgevp2, *\)[0-9.]*/\14.0/' "$f" >"$seeds/$t/evp4-$(basename "$f").$n"
  done
done
seed par_positional "$top"/tests/fixtures/legacy/*.par "$top"/tests/fixtures/params/*.csv
# Sectioned files whose first two classes share a name (the second is copied
# from the first) and that end after the routing limits.
for f in "$top"/tests/fixtures/legacy/*.par; do
  n=$((n + 1))
  sed 's/^\(:ClassName *\)\([a-z]*\)\( *\)[a-z]*/\1\2\3\2/' "$f" >"$seeds/par_positional/repeated-$(basename "$f").$n"
  sed '/^:EndRoutingParLimits/q' "$f" >"$seeds/par_positional/short-$(basename "$f").$n"
done
seed sdc "$top"/tests/fixtures/legacy/*.sdc
# Inputs that once found a fault, run first by their target every time.
for t in "${all[@]}"; do seed "$t" "$top"/fuzz/regressions/"$t"/*; done
# The demo's four classes, one to one, when no fixture has a table.
if [ -z "$(ls -A "$seeds/class_csv")" ]; then
  printf '%s\n' 'class_combine_version,2' 'from,to,old_class,new_class,name' 'a,b,1,1,forest' 'a,b,2,2,crops' \
    'a,b,3,3,water' 'a,b,4,4,impervious' >"$seeds/class_csv/demo.csv"
fi
if [ -z "$(ls -A "$seeds/class_txt")" ]; then
  printf '%s\n' '1 1 forest' '2 2 crops' '3 3 water' '4 4 impervious' >"$seeds/class_txt/demo.txt"
fi

# Answers on the console that reach the end of a run (the first empty line
# goes past the pause of the start-up): the demo watershed with and without
# its parameter file, outlets and inlets, a wetland split of each option, and
# the small watershed with both non-contributing-area choices and the
# elevation grids.
mkdir -p "$seeds/questions"
printf '\ndemo.map\nna\nJQ\n0\n0\n0\n0.0001\nn\nn\n' >"$seeds/questions/demo"
printf '\ndemo.map\ndemo.csv\nJQ\n2\n200\n150\n1\n120\n0\n0.0001\nn\nn\n' >"$seeds/questions/outlets"
printf '\ndemo.map\nna\nJQ\n0\n0\n10\n1\n0.0001\nn\nn\n' >"$seeds/questions/split"
printf '\nbasin.map\nna\nJQ\n0\n0\n0\n0.0001\ny\n1\n50\ny\n' >"$seeds/questions/nca1"
printf '\nbasin.map\nna\nJQ\n0\n0\n25\n2\n0.001\ny\n2\n2\ny\n' >"$seeds/questions/nca2"

# ---- runs
tmp=/dev/shm
[ -d "$tmp" ] && [ -w "$tmp" ] || tmp=${TMPDIR:-/tmp}
# The targets' working folders go in a folder of this run's own, removed at
# the end: libFuzzer ends a timed run without the targets' clean-up.
tmp=$(mktemp -d "$tmp/zal-fuzz-runs.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$dir/logs"
run_target() {
  local t=$1
  local corpus="$dir/corpus/$t" findings="$dir/findings/$t" dict options=()
  # A map may grow far past its seeds: a thousand comment lines, many classes.
  [ "$t" = map ] && options=(-max_len=131072)
  case $t in
    map) dict=map ;; nca_r2s | dem_r2s) dict=r2s ;; responses) dict=responses ;; class_*) dict=class ;;
    par_*) dict=par ;; sdc) dict=sdc ;; questions) dict=questions ;;
  esac
  mkdir -p "$corpus" "$findings"
  ZAL_FUZZ_TMP=$tmp "$dir/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -dict="$top/fuzz/$dict.dict" -print_final_stats=1 -artifact_prefix="$findings/" "${options[@]}" \
    "$corpus" "$seeds/$t" \
    >"$dir/logs/$t.log" 2>&1
}
stamp="$dir/logs/started"
touch "$stamp"
echo "== fuzzing ${targets[*]} for $seconds s each, $parallel at once"
declare -A pid_of status_of
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  run_target "$t" &
  pid_of[$t]=$!
done
failed=0
for t in "${targets[@]}"; do
  if wait "${pid_of[$t]}"; then status_of[$t]=ok; else status_of[$t]=FINDING; failed=1; fi
done

# ---- report
for t in "${targets[@]}"; do
  log="$dir/logs/$t.log"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$( (grep -o 'cov: [0-9]*' "$log" || true) | tail -1 | cut -d' ' -f2)
  corpus_size=$(find "$dir/corpus/$t" -type f | wc -l)
  printf '%-10s %-7s %6s s  runs %-9s  runs/s %-6s  edges %-5s  corpus %s\n' "$t" "${status_of[$t]}" "$seconds" \
    "${execs:-?}" "${speed:-?}" "${cov:-?}" "$corpus_size"
  if [ "${status_of[$t]}" != ok ]; then
    echo "---- $t: end of $log"
    tail -n 60 "$log"
    find "$dir/findings/$t" -type f -newer "$stamp"
  fi
done
exit "$failed"
