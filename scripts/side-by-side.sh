#!/usr/bin/env bash
# Times two builds of zal on the same input folders, alternating them, and
# compares every file they write byte for byte (lines with a date or a time
# masked).
#
#   bash scripts/side-by-side.sh BASE_ZAL NEW_ZAL ROUNDS FOLDER...
#
# Each FOLDER holds the inputs of one run (zal_responses.txt and the files it
# names); every file in it is copied into a fresh folder for each build, where
# the run starts with no standard input. Each round runs the base build, then
# the new one, on fresh copies; the times are the whole process's wall-clock,
# user CPU and system CPU seconds (user CPU is the least moved by other work
# on a shared machine; system CPU is mostly the copy of the output into the
# page cache). Prints per folder the medians of each build and new / base,
# and exits non-zero when a file written (the console's output and the exit
# status among them) differs.
set -euo pipefail
if [ "$#" -lt 4 ]; then
  echo "usage: $0 BASE_ZAL NEW_ZAL ROUNDS FOLDER..." >&2
  exit 2
fi
base=$(realpath "$1") new=$(realpath "$2") rounds=$3
shift 3
work=$(mktemp -d "${TMPDIR:-/tmp}/zal-side-by-side-XXXXXX")
trap 'rm -rf "$work"' EXIT

# One run of $1 in the fresh folder $2 made from the inputs in $3: its
# wall-clock, user CPU and system CPU seconds.
run_once() {
  rm -rf "$2"
  mkdir -p "$2"
  cp -r "$3"/. "$2"/
  local status=0
  (cd "$2" && /usr/bin/time -f '%e %U %S' -o "$work/time.out" "$1" </dev/null >"$2/console.out" 2>&1) || status=$?
  echo "$status" >"$2/exit.status"
  awk '{ printf "%.3f %.3f %.3f\n", $1, $2, $3 }' "$work/time.out"
}

# The median of column $1.
median() { cut -d' ' -f"$1" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v b="$1" -v n="$2" 'BEGIN { printf "%.3f", n / b }'; }

# A file with every line that shows a date or a clock time blanked.
masked() { sed -E 's/.*([0-9]{1,2}:[0-9]{2}:[0-9]{2}|[0-9]{4}[-/][0-9]{1,2}[-/][0-9]{1,2}|[0-9]{1,2}-[0-9]{1,2}-[0-9]{4}).*/<date or time>/' "$1"; }

failed=0
for inputs in "$@"; do
  inputs=$(realpath "$inputs")
  : >"$work/base.times"
  : >"$work/new.times"
  for ((r = 1; r <= rounds; r++)); do
    run_once "$base" "$work/base" "$inputs" >>"$work/base.times"
    run_once "$new" "$work/new" "$inputs" >>"$work/new.times"
  done
  b=$(median 1 <"$work/base.times") n=$(median 1 <"$work/new.times")
  bu=$(median 2 <"$work/base.times") nu=$(median 2 <"$work/new.times")
  bs=$(median 3 <"$work/base.times") ns=$(median 3 <"$work/new.times")
  same=0 differ=0
  while IFS= read -r -d '' f; do
    rel=${f#"$work/base/"}
    if [ ! -f "$work/new/$rel" ]; then
      echo "   only the base build wrote $rel"
      differ=$((differ + 1))
    elif cmp -s "$f" "$work/new/$rel" || cmp -s <(masked "$f") <(masked "$work/new/$rel"); then
      same=$((same + 1))
    else
      echo "   $rel differs: $(cmp <(masked "$f") <(masked "$work/new/$rel") 2>&1 | head -n 1)"
      differ=$((differ + 1))
    fi
  done < <(find "$work/base" -type f -print0)
  while IFS= read -r -d '' f; do
    rel=${f#"$work/new/"}
    [ -f "$work/base/$rel" ] || { echo "   only the new build wrote $rel"; differ=$((differ + 1)); }
  done < <(find "$work/new" -type f -print0)
  bytes=$(($(du -sb --apparent-size "$work/new" | cut -f1) - $(du -sb --apparent-size "$inputs" | cut -f1)))
  bytes=$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }')
  echo "$(basename "$inputs"): medians of $rounds rounds: wall base $b s, new $n s, new / base $(ratio "$b" "$n");" \
    "user CPU base $bu s, new $nu s, new / base $(ratio "$bu" "$nu");" \
    "system CPU base $bs s, new $ns s, new / base $(ratio "$bs" "$ns"); $same files the same, $differ differing; $bytes MB written"
  [ "$differ" -eq 0 ] || failed=1
done
exit "$failed"
