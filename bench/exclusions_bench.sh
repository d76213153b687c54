#!/usr/bin/env bash
# What the scan's exclusions cost: ferrulo-cli scan over the 200,000-file tree with no exclusion, with a pattern
# that matches no folder and a minimum size, against ferrulo-cli built from BASE (default a2bd8c3, the last
# commit before exclusions existed), alternating runs on a warm tree. Prints figures; never passes or fails.
#   bench/exclusions_bench.sh [BASE]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
trees=${FERRULO_BENCH_DIR:-/tmp/ferrulo-bench}
base_commit=${1:-a2bd8c3}
[ -d "$trees/one" ] || python3 bench/make_tree.py --out "$trees/one" --files 200000 --seed 1

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DFERRULO_WITH_GUI=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench --target ferrulo-cli >/dev/null
old=$(mktemp -d)
trap 'git worktree remove --force "$old/src" >/dev/null 2>&1 || true; rm -rf "$old"' EXIT
git worktree add --detach "$old/src" "$base_commit" >/dev/null 2>&1
cmake -S "$old/src" -B "$old/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFERRULO_WITH_GUI=OFF \
    -DBUILD_TESTING=OFF >/dev/null
cmake --build "$old/build" --target ferrulo-cli >/dev/null

python3 - "$old/build/cli/ferrulo-cli" build-bench/cli/ferrulo-cli "$trees/one" <<'PY'
import statistics, subprocess, sys, time
old, new, tree = sys.argv[1:4]
commands = {
    "before exclusions": [old, "scan", tree],
    "no exclusion": [new, "scan", tree],
    "--exclude no-such-folder": [new, "scan", "--exclude", "no-such-folder", tree],
    "--exclude '*.cache' --min-size 1": [new, "scan", "--exclude", "*.cache", "--min-size", "1", tree],
}
def run(command):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start
for command in commands.values():
    run(command)
times = {name: [] for name in commands}
for _ in range(9):
    for name, command in commands.items():
        times[name].append(run(command))
reference = statistics.median(times["before exclusions"])
for name, values in times.items():
    median = statistics.median(values)
    print("%-36s median %.3f s  ratio %.3f  (runs %.3f-%.3f)" % (name, median, median / reference, min(values),
                                                                max(values)))
PY
