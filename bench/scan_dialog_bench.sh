#!/usr/bin/env bash
# The scan dialog against ferrulo-cli on the same warm tree: wall time of a scan of the whole tree (median of
# alternating runs), how late the dialog's event loop answers while eight roots scan, and peak memory.
# Prints figures; never passes or fails.
#   bench/scan_dialog_bench.sh [FILES]   (default 1,000,000; the tree is kept in $FERRULO_BENCH_DIR)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
files=${1:-1000000}
runs=${RUNS:-5}
trees=${FERRULO_BENCH_DIR:-/tmp/ferrulo-bench}
tree="$trees/dialog-$files"
cmake -S . -B build-bench-gui -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench-gui --target ferrulo-cli scan_dialog_bench
if [ ! -d "$tree" ]; then
    echo "Making $tree ($files files)..."
    python3 bench/make_tree.py --out "$tree" --files "$files" --seed 4
fi
cli=build-bench-gui/cli/ferrulo-cli
dialog=build-bench-gui/bench/scan_dialog_bench
export QT_QPA_PLATFORM=offscreen

# Warm the caches once with each.
"$cli" scan "$tree" >/dev/null
"$dialog" "$tree" >/dev/null 2>&1

cli_times=()
dialog_times=()
for _ in $(seq "$runs"); do
    start=$(date +%s.%N)
    "$cli" scan "$tree" >/dev/null
    end=$(date +%s.%N)
    cli_times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')")
    dialog_times+=("$("$dialog" "$tree" 2>/dev/null | sed -n 's/^one root through the dialog: \([0-9.]*\) s.*/\1/p')")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
cli_median=$(median "${cli_times[@]}")
dialog_median=$(median "${dialog_times[@]}")
echo "ferrulo-cli scan (report included): median ${cli_median} s of ${cli_times[*]}"
echo "dialog, add to COMPLETED:           median ${dialog_median} s of ${dialog_times[*]}"
echo "ratio dialog / cli: $(awk -v a="$dialog_median" -v b="$cli_median" 'BEGIN { printf "%.3f", a / b }')"

# Eight roots at once: eight second-level folders of the tree (each an eighth or so of it).
mapfile -t eight < <(find "$tree" -mindepth 2 -maxdepth 2 -type d | sort | head -8)
echo "Eight roots and peak memory (whole tree first, then the eight):"
"$dialog" "$tree" --eight "${eight[@]}" 2>/dev/null
echo "ferrulo-cli peak memory over the tree: $(/usr/bin/time -f '%M' "$cli" scan "$tree" 2>&1 >/dev/null | tail -1) KiB"
echo "load average while measuring: $(cut -d' ' -f1-3 /proc/loadavg)"
