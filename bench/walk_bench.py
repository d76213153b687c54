#!/usr/bin/env python3
"""The walk inside one root: `ferrulo-cli scan` with several walkers against find(1) and fd, warm and cold.

Warm: one root with --in-flight 1, 2, 4, 8 and the default, against find (one status query per file); two roots
against two finds side by side (the machine's own floor for two walks at once). Warm figures also give the
processor time (user + system) of each command: on a shared machine the wall times move with the load, the
processor times much less, and so does the ratio of two runs made one after the other, which is printed beside
the ratio of the medians. Cold (as root only): the page
cache is dropped before every run; the default and --in-flight 8 against find and `fdfind -j8` with a size filter
(so fd, too, asks for every file's status). Alternating runs, medians. Prints figures; never passes or fails.
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import time

from compare import find_command as find


def processor_seconds():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run(command, cold=False, cpu=None):
    """Wall seconds of one run; with `cpu` (a list), its processor seconds are appended to it."""
    if cold:
        subprocess.run(["sync"], check=False)
        with open("/proc/sys/vm/drop_caches", "w") as caches:
            caches.write("3\n")
    before = processor_seconds()
    start = time.perf_counter()
    if command and isinstance(command[0], list):
        processes = [subprocess.Popen(c, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) for c in command]
        for process in processes:
            process.wait()
    else:
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    wall = time.perf_counter() - start
    if cpu is not None:
        cpu.append(processor_seconds() - before)
    return wall


def medians(commands, repeats, cold=False, times=None):
    """Median wall and processor seconds per command, the commands alternating; a command given as a list of
    commands runs them side by side. `times`, when given, receives every run's wall seconds per command."""
    if not cold:
        for command in commands.values():
            run(command)  # warm the caches
    times = {} if times is None else times
    times.update({name: [] for name in commands})
    cpu = {name: [] for name in commands}
    for _ in range(repeats):
        for name, command in commands.items():
            times[name].append(run(command, cold, cpu[name]))
    return ({name: statistics.median(values) for name, values in times.items()},
            {name: statistics.median(values) for name, values in cpu.items()})


def paired_ratio(times, name, reference):
    """The median of the ratios of runs made one after the other: a machine whose speed drifts over a minute
    (another guest on the host, the page cache's housekeeping) moves the medians of both commands apart, the
    ratio of neighbouring runs much less."""
    return statistics.median(a / b for a, b in zip(times[name], times[reference]))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--one", required=True, help="tree of 200,000 files")
    parser.add_argument("--two", nargs=2, required=True, help="two trees of 100,000 files each")
    parser.add_argument("--repeats", type=int, default=15)
    parser.add_argument("--cold-repeats", type=int, default=3)
    args = parser.parse_args()

    commands = {"find": find([args.one]), "default": [args.cli, "scan", args.one]}
    for walkers in (1, 2, 4, 8):
        commands[f"--in-flight {walkers}"] = [args.cli, "scan", "--in-flight", str(walkers), args.one]
    runs = {}
    warm, warm_cpu = medians(commands, args.repeats, times=runs)
    print(f"warm, one root of 200,000 files: find {warm['find']:.3f} s (processor {warm_cpu['find']:.3f} s)")
    for name, seconds in warm.items():
        if name != "find":
            print(f"  ferrulo-cli {name}: {seconds:.3f} s, ratio {seconds / warm['find']:.2f} (goal <= 0.65), "
                  f"of neighbouring runs {paired_ratio(runs, name, 'find'):.2f}; processor {warm_cpu[name]:.3f} s")

    two = {"ferrulo-cli": [args.cli, "scan", *args.two], "two finds": [find([root]) for root in args.two]}
    two_wall, two_cpu = medians(two, args.repeats, times=runs)
    print(f"warm, two roots of 100,000 files: ferrulo-cli {two_wall['ferrulo-cli']:.3f} s, two finds side by side "
          f"{two_wall['two finds']:.3f} s, ratio {two_wall['ferrulo-cli'] / two_wall['two finds']:.2f} (goal <= 1.1), "
          f"of neighbouring runs {paired_ratio(runs, 'ferrulo-cli', 'two finds'):.2f}; "
          f"processor {two_cpu['ferrulo-cli']:.3f} s against {two_cpu['two finds']:.3f} s")

    if os.geteuid() != 0:
        print("cold cache: skipped (dropping the page cache needs root)")
        return
    fd = shutil.which("fdfind") or shutil.which("fd")
    cold_commands = {"find": find([args.one]), "default": [args.cli, "scan", args.one],
                     "--in-flight 8": [args.cli, "scan", "--in-flight", "8", args.one]}
    if fd:
        cold_commands["fdfind -j8"] = [fd, "-u", "-j8", "-t", "f", "-S", "-1000000000000b", ".", args.one]
    cold, _ = medians(cold_commands, args.cold_repeats, cold=True)
    print(f"cold, one root of 200,000 files: find {cold['find']:.3f} s")
    for name, seconds in cold.items():
        if name != "find":
            print(f"  {name}: {seconds:.3f} s, ratio {seconds / cold['find']:.2f} (goal <= 0.55, and no slower than fdfind -j8)")


if __name__ == "__main__":
    main()
