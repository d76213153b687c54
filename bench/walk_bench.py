#!/usr/bin/env python3
"""The walk inside one root: `ferrulo-cli scan` with several walkers against find(1) and fd, warm and cold.

Warm: one root with --in-flight 1, 2, 4, 8 and the default, against find (one status query per file); two roots
against two finds side by side (the machine's own floor for two walks at once). Cold (as root only): the page
cache is dropped before every run; the default and --in-flight 8 against find and `fdfind -j8` with a size filter
(so fd, too, asks for every file's status). Alternating runs, medians. Prints figures; never passes or fails.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import time

from compare import find_command as find, run_together


def run(command, cold=False):
    if cold:
        subprocess.run(["sync"], check=False)
        with open("/proc/sys/vm/drop_caches", "w") as caches:
            caches.write("3\n")
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start


def medians(commands, repeats, cold=False):
    if not cold:
        for command in commands.values():
            run(command)  # warm the caches
    times = {name: [] for name in commands}
    for _ in range(repeats):
        for name, command in commands.items():
            times[name].append(run(command, cold))
    return {name: statistics.median(values) for name, values in times.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--one", required=True, help="tree of 200,000 files")
    parser.add_argument("--two", nargs=2, required=True, help="two trees of 100,000 files each")
    parser.add_argument("--repeats", type=int, default=7)
    parser.add_argument("--cold-repeats", type=int, default=3)
    args = parser.parse_args()

    commands = {"find": find([args.one]), "default": [args.cli, "scan", args.one]}
    for walkers in (1, 2, 4, 8):
        commands[f"--in-flight {walkers}"] = [args.cli, "scan", "--in-flight", str(walkers), args.one]
    warm = medians(commands, args.repeats)
    print(f"warm, one root of 200,000 files: find {warm['find']:.3f} s")
    for name, seconds in warm.items():
        if name != "find":
            print(f"  ferrulo-cli {name}: {seconds:.3f} s, ratio {seconds / warm['find']:.2f} (goal <= 0.65)")

    two = [args.cli, "scan", *args.two]
    run(two)
    ours = statistics.median(run(two) for _ in range(args.repeats))
    side_by_side = statistics.median(run_together([find([root]) for root in args.two]) for _ in range(args.repeats))
    print(f"warm, two roots of 100,000 files: ferrulo-cli {ours:.3f} s, two finds side by side {side_by_side:.3f} s, "
          f"ratio {ours / side_by_side:.2f} (goal <= 1.1)")

    if os.geteuid() != 0:
        print("cold cache: skipped (dropping the page cache needs root)")
        return
    fd = shutil.which("fdfind") or shutil.which("fd")
    cold_commands = {"find": find([args.one]), "default": [args.cli, "scan", args.one],
                     "--in-flight 8": [args.cli, "scan", "--in-flight", "8", args.one]}
    if fd:
        cold_commands["fdfind -j8"] = [fd, "-u", "-j8", "-t", "f", "-S", "-1000000000000b", ".", args.one]
    cold = medians(cold_commands, args.cold_repeats, cold=True)
    print(f"cold, one root of 200,000 files: find {cold['find']:.3f} s")
    for name, seconds in cold.items():
        if name != "find":
            print(f"  {name}: {seconds:.3f} s, ratio {seconds / cold['find']:.2f} (goal <= 0.55, and no slower than fdfind -j8)")


if __name__ == "__main__":
    main()
