#!/usr/bin/env bash
# Times the content check of `ferrulo-cli scan --verify` against cmp(1) over the same pairs, on a warm cache:
# 32 groups of two same-name, same-size files of 16 MiB (1 GiB in all), half identical, half differing in the
# last byte. Prints figures; never passes or fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
trees=${FERRULO_BENCH_DIR:-/tmp/ferrulo-bench}
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DFERRULO_WITH_GUI=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench --target ferrulo-cli >/dev/null
cli=build-bench/cli/ferrulo-cli
base="$trees/content"
if [ ! -d "$base" ]; then
    echo "Making $base (1 GiB)..."
    mkdir -p "$base/originals" "$base/copies"
    for i in $(seq -w 1 32); do
        head -c $((16 << 20)) /dev/urandom >"$base/originals/file$i.bin"
        cp "$base/originals/file$i.bin" "$base/copies/file$i.bin"
        if [ $((10#$i % 2)) -eq 0 ]; then
            # Flip the last byte.
            last=$(tail -c 1 "$base/copies/file$i.bin" | od -An -tu1 | tr -d ' ')
            printf "$(printf '\\%03o' $(((last + 1) % 256)))" |
                dd of="$base/copies/file$i.bin" bs=1 seek=$(((16 << 20) - 1)) conv=notrunc status=none
        fi
    done
fi
cat "$base"/originals/* "$base"/copies/* >/dev/null # warm the cache

run_cmp() {
    for f in "$base"/originals/*; do cmp -s "$f" "$base/copies/${f##*/}" || true; done
}
best() { # the median of 5 runs of "$@", in seconds
    for _ in 1 2 3 4 5; do
        start=$(date +%s.%N)
        "$@" >/dev/null 2>&1 || true
        end=$(date +%s.%N)
        echo "$end - $start" | bc -l
    done | sort -n | sed -n 3p
}
verify=$(best "$cli" scan --verify "$base/originals" "$base/copies")
plain=$(best "$cli" scan "$base/originals" "$base/copies")
compare=$(best run_cmp)
printf 'content check of 1 GiB (32 pairs of 16 MiB): ferrulo-cli --verify %.3f s (scan alone %.3f s), cmp %.3f s, ratio %.2f (goal <= 1.3)\n' \
    "$verify" "$plain" "$compare" "$(echo "($verify - $plain) / $compare" | bc -l)"
grep -c Identical <("$cli" scan --verify "$base/originals" "$base/copies") | sed 's/^/identical pairs found: /'
