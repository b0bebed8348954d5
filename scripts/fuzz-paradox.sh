#!/usr/bin/env bash
# Fuzzes the Paradox table reader with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer for the given number of seconds (default 60).
# Seeds are small valid table files written by pxlib. Exits non-zero on a crash;
# the crashing input is left in the work folder (see below) for a regression test.
#
#   scripts/fuzz-paradox.sh [SECONDS] [WORK_DIR]
set -euo pipefail

seconds=${1:-60}
top=$(cd "$(dirname "$0")/.." && pwd)
work=${2:-${TMPDIR:-/tmp}/salary-fuzz-paradox}
cxx=${CLANGXX:-clang++-14}
mkdir -p "$work/corpus" "$work/crashes"

src=$top/model/exchange
flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=undefined -I"$top")
"$cxx" "${flags[@]}" -o "$work/paradox_fuzz" \
  "$src/fuzz/paradox_fuzz.cpp" "$src/paradox_reader.cpp" "$src/table_wire.cpp" "$src/cp437.cpp"
"$cxx" -std=c++20 -O1 -I"$top" -o "$work/make_seeds" "$src/fuzz/make_seeds.cpp" -lpx
"$work/make_seeds" "$work/corpus"

"$work/paradox_fuzz" -max_total_time="$seconds" -max_len=20000 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$work/crashes/" -print_final_stats=1 "$work/corpus"
