#!/usr/bin/env bash
# The walk inside one root, warm and cold, against find and fd (see walk_bench.py). Uses the trees scan_bench.sh
# makes. Prints figures; never passes or fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
if ! command -v fdfind >/dev/null; then
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends fd-find >/dev/null
fi
trees=${FERRULO_BENCH_DIR:-/tmp/ferrulo-bench}
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DFERRULO_WITH_GUI=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench --target ferrulo-cli >/dev/null
for entry in "one 200000 1" "a 100000 2" "b 100000 3"; do
    set -- $entry
    [ -d "$trees/$1" ] || python3 bench/make_tree.py --out "$trees/$1" --files "$2" --seed "$3"
done
python3 bench/walk_bench.py --cli build-bench/cli/ferrulo-cli --one "$trees/one" --two "$trees/a" "$trees/b" "$@"
