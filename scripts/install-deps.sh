#!/usr/bin/env bash
# Installs the Debian 12 packages Ferrulo needs to build, run and test, when any is missing.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
    libgtest-dev googletest
    libmount-dev
    adwaita-icon-theme hicolor-icon-theme shared-mime-info fonts-dejavu-core
    python3 time tzdata
    libxxhash-dev bc
    desktop-file-utils appstream dpkg-dev file man-db groff-base librsvg2-bin
    dbus-daemon dbus-bin
    xvfb xauth at-spi2-core python3-pyatspi gir1.2-atspi-2.0
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
