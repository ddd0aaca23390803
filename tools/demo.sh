#!/usr/bin/env bash
# Builds the project and runs what exists end to end: an entry is written to the registry
# store and read back. Uses a machine root of its own under build/, so it touches no
# installation.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/bootstrap.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build
export SORVANE_ROOT="$PWD/build/demo-root"
rm -rf "$SORVANE_ROOT"
build/bin/entry-demo
