#!/usr/bin/env bash
# Renders the main window after a real scan of a small sample tree, in three looks and at the two common small
# screen sizes (1024 x 768 and 1280 x 800: every pane visible, the members view's Content column in view), the
# members view after Compare Contents, and General Options, into docs/.
# Usage: docs/make-pictures.sh [path/to/ferrulo]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
ferrulo="${1:-$here/../build/ui/ferrulo}"
tree="$(mktemp -d "${TMPDIR:-/tmp}/ferrulo-pictures-XXXXXX")"
trap 'rm -rf "$tree"' EXIT

make_file() { # folder name bytes
    mkdir -p "$tree/$1"
    head -c "$3" /dev/zero > "$tree/$1/$2"
}
for folder in Photos/2023 Photos/Backup Downloads; do
    for name in holiday-01 holiday-02 beach sunset family garden; do make_file "$folder" "$name.jpg" 2400000; done
done
for folder in Music/Album "Music/Old Copy"; do
    for name in "01 Overture" "02 Allegro" "03 Finale"; do make_file "$folder" "$name.mp3" 5200000; done
done
for folder in Projects/ferrulo/src Projects/old/src; do
    for name in main.cpp index.h notes.txt; do make_file "$folder" "$name" 4000; done
done
for folder in Documents/Reports Documents/Archive Downloads; do
    for name in budget.xlsx report-2024.docx minutes.pdf; do make_file "$folder" "$name" 48000; done
done
make_file Photos/Edited family.jpg 2500000

"$ferrulo" --snapshot "$here/main-window-office2007-blue.png" --size 1280x800 --look 215 --scan-folder "$tree"
"$ferrulo" --snapshot "$here/main-window-office2007-black.png" --size 1280x800 --look 216 --scan-folder "$tree"
"$ferrulo" --snapshot "$here/main-window-windows7.png" --size 1280x800 --look 219 --scan-folder "$tree"
for size in 1024x768 1280x800; do
    "$ferrulo" --snapshot "$here/main-window-$size.png" --size "$size" --look 215 --scan-folder "$tree"
done
"$ferrulo" --snapshot "$here/general-options.png" --dialog general-options

# One copy of family.jpg differs in its last byte and the one in Photos/Edited in its size: Compare Contents tells
# both from the identical copy. The members view alone, for the guide and the README.
printf 'x' | dd of="$tree/Downloads/family.jpg" bs=1 seek=2399999 conv=notrunc status=none
"$ferrulo" --snapshot "$here/members-view-content.png" --size 1920x1080 --look 215 --scan-folder "$tree" \
    --compare-contents --widget membersView
cp "$here/members-view-content.png" "$here/guide/members-view-content.png"
