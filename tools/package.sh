#!/bin/sh
# Builds the Debian package (CPack, DEB) from a Release build in a folder of its own, without the
# tests: only what is installed. Prints the package's path on its last line.
#   tools/package.sh [BUILD-FOLDER]        # default: build-pkg
set -eu
cd "$(dirname "$0")/.."
build=${1:-build-pkg}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSORVANE_TESTS=OFF \
    -DSORVANE_SANITIZE=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build"
rm -f "$build"/sorvane_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$PWD/$build"/sorvane_*.deb
