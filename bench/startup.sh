#!/usr/bin/env bash
# Times Ferrulo's start-up to a shown main window. Prints the numbers; never passes or fails.
#   bench/startup.sh [path/to/ferrulo] [runs]
# Each run starts the program with FERRULO_QUIT_AFTER_SHOW set, so it quits once its window is first shown
# and prints the time from reading the command line to the first paint; the wall time adds process start
# and exit.
# Settings come from a throw-away folder, so the runs neither see nor change the user's own.
set -euo pipefail

ferrulo=${1:-build/ui/ferrulo}
runs=${2:-5}
if [ ! -x "$ferrulo" ]; then
    echo "No executable at $ferrulo; build the target ferrulo first or pass its path." >&2
    exit 1
fi

config_home=$(mktemp -d)
trap 'rm -rf "$config_home"' EXIT
export XDG_CONFIG_HOME="$config_home"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export FERRULO_QUIT_AFTER_SHOW=1

echo "run  in-process ms  wall ms"
for run in $(seq 1 "$runs"); do
    start=$(date +%s%N)
    # A Ferrulo already open on this desktop would otherwise be asked to come forward instead of timed.
    inner=$("$ferrulo" --new-instance 2>/dev/null | sed -n 's/^main window shown after \([0-9]*\) ms$/\1/p')
    end=$(date +%s%N)
    printf '%3d  %13s  %7d\n' "$run" "${inner:-?}" $(((end - start) / 1000000))
done
