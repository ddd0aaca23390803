#!/usr/bin/env bash
# Brings po/en.po up to the sources: extracts the message ids (the build's sorvane.pot) and merges
# them into po/en.po. Ids that are new come in with an empty English text: fill them in
# (i18n_test names every id still without one). Usage: tools/update_po.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-asan}"
cmake --build "$build" --target sorvane_catalogs
msgmerge --quiet --update --backup=none --no-fuzzy-matching --no-wrap --sort-by-file \
  po/en.po "$build/po/sorvane.pot"
