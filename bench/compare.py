#!/usr/bin/env python3
"""Times `ferrulo-cli scan` against find(1) on the same warm trees and measures peak memory.

Each command runs several times, alternating, after a warm-up run of each; the median wall time counts.
"""
import argparse
import os
import statistics
import subprocess
import time


def run(command):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start


def run_together(commands):
    start = time.perf_counter()
    processes = [subprocess.Popen(c, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) for c in commands]
    for process in processes:
        process.wait()
    return time.perf_counter() - start


def median_times(commands, repeats):
    for command in commands.values():
        run(command)  # warm the caches
    times = {name: [] for name in commands}
    for _ in range(repeats):
        for name, command in commands.items():
            times[name].append(run(command))
    return {name: statistics.median(values) for name, values in times.items()}


def find_command(roots):
    return ["find", *roots, "-xdev", "-type", "f", "-printf", "%f\t%s\t%h\n"]


def peak_rss_kib(command):
    result = subprocess.run(["/usr/bin/time", "-f", "%M", *command], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, check=False)
    return int(result.stderr.strip().splitlines()[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--one", required=True, help="tree of 200,000 files")
    parser.add_argument("--two", nargs=2, required=True, help="two trees of 100,000 files each")
    parser.add_argument("--million", help="tree of 1,000,000 files for the memory figure")
    parser.add_argument("--one-group", help="tree whose files all bear one name, for the memory of a huge group")
    parser.add_argument("--repeats", type=int, default=5)
    args = parser.parse_args()

    one = median_times({"ferrulo": [args.cli, "scan", args.one], "find": find_command([args.one])},
                       args.repeats)
    print("one root of 200,000 files: ferrulo-cli %.3f s, find %.3f s, ratio %.2f (goal <= 1.15)"
          % (one["ferrulo"], one["find"], one["ferrulo"] / one["find"]))

    two = median_times({"ferrulo": [args.cli, "scan", *args.two], "find": find_command(args.two)},
                       args.repeats)
    print("two roots of 100,000 files: ferrulo-cli %.3f s, find over both %.3f s, ratio %.2f (goal <= 0.65)"
          % (two["ferrulo"], two["find"], two["ferrulo"] / two["find"]))
    # What the machine allows: two find processes side by side, one per tree, against find over both.
    together = statistics.median(run_together([find_command([root]) for root in args.two])
                                 for _ in range(args.repeats))
    print("  for comparison, two finds side by side: %.3f s, ratio %.2f" % (together, together / two["find"]))

    if args.million:
        files = sum(len(names) for _, _, names in os.walk(args.million))
        kib = peak_rss_kib([args.cli, "scan", "--json", args.million])
        print("scan --json over %d files: peak RSS %.1f MiB, %.0f bytes per file (goal <= 200)"
              % (files, kib / 1024, kib * 1024 / files))

    if args.one_group:
        files = sum(len(names) for _, _, names in os.walk(args.one_group))
        kib = peak_rss_kib([args.cli, "scan", "--json", args.one_group])
        print("scan --json of one group of %d members: peak RSS %.1f MiB, %.0f bytes per file"
              % (files, kib / 1024, kib * 1024 / files))


if __name__ == "__main__":
    main()
