#!/usr/bin/env bash
# Times the result panes over real scans (see results_bench.cpp). Uses the build in build/ (or $1), the
# million-file tree that scan_bench.sh makes, and a tree whose one file name is in 10,000 folders.
# Prints figures; never passes or fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
trees=${FERRULO_BENCH_DIR:-/tmp/ferrulo-bench}
cmake --build "$build" --target results_bench
if [ ! -d "$trees/million" ]; then
    echo "Making $trees/million (1,000,000 files)..."
    python3 bench/make_tree.py --out "$trees/million" --files 1000000 --seed 4
fi
group="$trees/results-10k-group"
if [ ! -d "$group" ]; then
    echo "Making $group (one name in 10,000 folders)..."
    mkdir -p "$group"
    for i in $(seq -w 0 99); do
        for j in $(seq -w 0 99); do
            mkdir -p "$group/$i/$j"
            : > "$group/$i/$j/same.txt"
        done
    done
fi
"$build/bench/results_bench" --million "$trees/million" --group "$group"
