#!/usr/bin/env bash
# Builds Ferrulo's Debian package with CPack and prints its path.
#   scripts/build-package.sh [BUILD_DIR]
# BUILD_DIR (default build-package) is configured when it does not exist yet, as the optimised build with debug
# information that the test suite proves warning-free (CPack strips the binaries); an existing build folder is
# packaged with the build type it has.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

dir=${1:-build-package}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
log=$dir/package.log
run() {
    if ! "$@" >>"$log" 2>&1; then
        cat "$log" >&2
        echo "build-package: failed: $*" >&2
        exit 1
    fi
}
: >"$log"
if [ ! -f "$dir/CMakeCache.txt" ]; then
    run cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERRULO_WERROR=ON -DBUILD_TESTING=OFF
fi
run cmake --build "$dir" -j "$(nproc)"
rm -f "$dir"/ferrulo_*.deb
(cd "$dir" && run cpack -G DEB)
ls "$dir"/ferrulo_*.deb
