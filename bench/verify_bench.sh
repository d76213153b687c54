#!/usr/bin/env bash
# Times `ferrulo-cli scan --verify` against `jdupes -r` over two copies of /usr/share/doc on a warm cache: many
# small files, most of them same-name identical pairs, so the cost per group (opening, buffers, the first read)
# counts more than the reading itself. jdupes proves every same-size set, somewhat more work than ours.
# Alternating runs, median of 9. Prints figures; never passes or fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
if ! command -v jdupes >/dev/null; then
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends jdupes >/dev/null
fi
trees=${FERRULO_BENCH_DIR:-/tmp/ferrulo-bench}
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DFERRULO_WITH_GUI=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench --target ferrulo-cli >/dev/null
cli=$PWD/build-bench/cli/ferrulo-cli
base="$trees/doc-twice"
if [ ! -d "$base" ]; then
    mkdir -p "$base"
    cp -a /usr/share/doc "$base/a"
    cp -a /usr/share/doc "$base/b"
fi
# Links in the copied tree point back into /usr/share/doc: neither tool follows them, so both see the same files.
echo "files: $(find "$base" -type f | wc -l)"
python3 - "$cli" "$base" <<'PY'
import statistics, subprocess, sys, time
cli, base = sys.argv[1], sys.argv[2]
commands = {
    "verify": [cli, "scan", "--verify", f"{base}/a", f"{base}/b"],
    "scan": [cli, "scan", f"{base}/a", f"{base}/b"],
    "jdupes": ["jdupes", "-r", "-q", f"{base}/a", f"{base}/b"],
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
median = {name: statistics.median(values) for name, values in times.items()}
print(f"scan --verify {median['verify']:.3f} s (scan alone {median['scan']:.3f} s), jdupes -r {median['jdupes']:.3f} s: "
      f"ratio {median['verify'] / median['jdupes']:.2f} (goal <= 0.8)")
PY
