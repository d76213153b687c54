#!/usr/bin/env bash
# Builds ferrulo-cli for speed, makes the benchmark trees once (kept in $FERRULO_BENCH_DIR) and compares
# the scan with find(1). Prints figures; never passes or fails. Add --no-million to skip the memory run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
trees=${FERRULO_BENCH_DIR:-/tmp/ferrulo-bench}
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DFERRULO_WITH_GUI=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench --target ferrulo-cli

make_tree() {  # folder, files, seed
    if [ ! -d "$1" ]; then
        echo "Making $1 ($2 files)..."
        python3 bench/make_tree.py --out "$1" --files "$2" --seed "$3"
    fi
}
make_tree "$trees/one" 200000 1
make_tree "$trees/a" 100000 2
make_tree "$trees/b" 100000 3
if [ ! -d "$trees/one-group" ]; then
    echo "Making $trees/one-group (200,000 folders with one file of the same name each)..."
    python3 - "$trees/one-group" <<'PY'
import os, sys
base = sys.argv[1]
for i in range(200000):
    folder = os.path.join(base, "%03d" % (i // 1000), "%03d" % (i % 1000))
    os.makedirs(folder)
    open(os.path.join(folder, "same-name.txt"), "wb").close()
PY
fi
million=(--one-group "$trees/one-group")
if [ "${1:-}" != "--no-million" ]; then
    make_tree "$trees/million" 1000000 4
    million+=(--million "$trees/million")
fi
python3 bench/compare.py --cli build-bench/cli/ferrulo-cli --one "$trees/one" --two "$trees/a" "$trees/b" "${million[@]}"
