#!/usr/bin/env bash
# Builds Ferrulo's Debian package with CPack and prints its path.
#   scripts/build-package.sh [BUILD_DIR]
# BUILD_DIR (default build-package) is configured as a Release build when it does not exist yet; an existing
# build folder is packaged with the build type it has (the binaries are stripped in the package either way).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

dir=${1:-build-package}
if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFERRULO_WERROR=ON -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$dir" -j "$(nproc)" >/dev/null
rm -f "$dir"/ferrulo_*.deb
if ! (cd "$dir" && cpack -G DEB >cpack.log 2>&1); then
    cat "$dir/cpack.log" >&2
    exit 1
fi
ls "$PWD/$dir"/ferrulo_*.deb
