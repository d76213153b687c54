#!/usr/bin/env bash
# Makes the product tour's four screenshots, res/tour/tour-270.png ... tour-273.png (763 x 382, compiled into the
# program), the pictures docs/product-tour.png and docs/main-window-guide.png, and the user guide's picture of the
# window, docs/guide/main-window.png, all with the program's own
# offscreen snapshot (ferrulo --snapshot) over a fixture tree of duplicate files. Rerun it after any visible change.
#
#   scripts/make-tour-pictures.sh [BUILD_DIR]      (default: build, configured as README says)
#
# Each tour picture names the snapshot dialogs (--dialog NAME) that show its step, best first; the environment
# variable TOUR_DIALOGS_<picture> replaces that list, and TOUR_ARGS_<picture> replaces the snapshot options
# altogether (for a picture of the main window in some state; FIXTURE in them stands for the fixture's folder):
#   TOUR_ARGS_272="--some-option FIXTURE" scripts/make-tour-pictures.sh A picture whose dialogs the program
# does not offer yet is made from the main window instead, and the script says so; rerun it once they exist.
# The snapshots run in a scratch folder that holds the project file Untitled.ini listing the fixture's folders (a
# scan dialog reloads and scans them), and FERRULO_FIXTURE names the fixture for snapshot code that wants it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build}
ferrulo=$root/$build/ui/ferrulo

cmake --build "$build" --target ferrulo >/dev/null
[ -x "$ferrulo" ] || { echo "make-tour-pictures: $ferrulo was not built" >&2; exit 1; }

work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fixture=$work/fixture

# Files of one name in several folders, the oldest first: each group has an original and duplicates in
# several categories.
make_file() { # path, content, date
    mkdir -p "$(dirname "$fixture/$1")"
    printf '%s\n' "$2" >"$fixture/$1"
    touch -d "$3" "$fixture/$1"
}
make_file Photos/2023/beach.jpg "beach" "2023-07-14 10:00"
make_file Photos/Backup/beach.jpg "beach" "2024-01-02 09:00"
make_file Desktop/beach.jpg "beach" "2024-05-20 18:30"
make_file Photos/2023/harbour.png "harbour" "2023-07-15 11:00"
make_file Photos/Backup/harbour.png "harbour" "2024-01-02 09:01"
make_file Music/Album/intro.mp3 "intro" "2022-03-01 12:00"
make_file Music/Copies/intro.mp3 "intro" "2024-02-11 12:00"
make_file Documents/report.pdf "report" "2021-11-30 16:00"
make_file Documents/Old/report.pdf "report" "2022-01-10 08:00"
make_file Desktop/report.pdf "report" "2024-06-01 08:00"
make_file Documents/budget.xlsx "budget" "2023-02-01 10:00"
make_file Desktop/budget.xlsx "budget" "2024-06-02 10:00"
make_file Projects/app/main.cpp "int main() {}" "2023-09-09 09:09"
make_file Projects/app-copy/main.cpp "int main() {}" "2024-03-03 03:03"
make_file Downloads/setup.zip "zip" "2023-05-05 05:05"
make_file Desktop/setup.zip "zip" "2024-04-04 04:04"
make_file Documents/notes.txt "notes" "2020-01-01 00:00"

folders=(Photos Music Documents Desktop Projects Downloads)
{
    echo "[AdditionalPaths]"
    echo "Additional_Paths_Count=${#folders[@]}"
    for i in "${!folders[@]}"; do
        printf 'Additional_Path_%03d=%s/\n' "$i" "$fixture/${folders[$i]}"
    done
} >"$work/Untitled.ini"
export FERRULO_FIXTURE=$fixture

# The dialogs this build can render, from the message that lists them.
offered=$({ "$ferrulo" --snapshot "$work/probe.png" --dialog '?' 2>&1 || true; } | sed -n 's/.*--dialog wants one of \(.*\), not.*/\1/p' |
    tr -d ' ' | tr ',' ' ')

snapshot() { # output, then ferrulo's snapshot options
    local output=$1
    shift
    (cd "$work" && "$ferrulo" --snapshot "$output" "$@" 2>"$work/stderr") || {
        cat "$work/stderr" >&2
        return 1
    }
}

# picture | dialogs that show its step, best first | what it shows
pictures=(
    "270|scan scan-sheet|the scan dialog with drives and folders"
    "271|scan-sheet-scanning scan|the folder list while scanning"
    "272|members-checked|the members view with checks"
    "273|delete-warning delete-selected|the deletion warning"
)
# The members view with checks is the main window after a scan of the fixture.
: "${TOUR_ARGS_272:=--scan-folder FIXTURE}"
missing=0
for entry in "${pictures[@]}"; do
    IFS='|' read -r id candidates what <<<"$entry"
    # TOUR_DIALOGS_272="name ..." tries other dialogs for a picture.
    override=TOUR_DIALOGS_$id
    candidates=${!override:-$candidates}
    output=$root/res/tour/tour-$id.png
    arguments=TOUR_ARGS_$id
    if [ -n "${!arguments:-}" ]; then
        read -r -a options <<<"${!arguments//FIXTURE/$fixture}"
        snapshot "$output" --size 1280x640 --fit 763x382 "${options[@]}"
        echo "tour-$id.png: $what (${!arguments})"
        continue
    fi
    chosen=""
    for candidate in $candidates; do
        if [[ " $offered " == *" $candidate "* ]]; then
            chosen=$candidate
            break
        fi
    done
    if [ -n "$chosen" ]; then
        snapshot "$output" --size 1280x640 --fit 763x382 --dialog "$chosen"
        echo "tour-$id.png: $what (dialog $chosen)"
    else
        snapshot "$output" --size 1280x640 --fit 763x382
        echo "tour-$id.png: the main window; no dialog for $what yet (wanted one of: $candidates)"
        missing=$((missing + 1))
    fi
done

# The tour as the program now shows it, with the new pictures compiled in.
cmake --build "$build" --target ferrulo >/dev/null
snapshot "$root/docs/product-tour.png" --dialog product-tour
snapshot "$root/docs/main-window-guide.png" --size 1280x800
# The user guide's own picture of the window.
snapshot "$root/docs/guide/main-window.png" --size 1280x800 --fit 640x400
echo "docs/product-tour.png, docs/main-window-guide.png, docs/guide/main-window.png"
if [ "$missing" -gt 0 ]; then
    echo "$missing tour picture(s) show the main window: rerun this script when their dialogs exist."
fi
