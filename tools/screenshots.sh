#!/bin/sh
# Renders the settings application's dialogs and pages under Xvfb with the installed fonts and
# saves one PNG per scene, for a person to look at (overlapping, clipped or missing-glyph text is
# a defect). The pictures stay outside git.
#
#   tools/screenshots.sh [BUILD_DIR [OUT_DIR]]     default: build, BUILD_DIR/screenshots
#
# Needs xvfb (xvfb-run) and a CJK font (fonts-noto-cjk); tools/bootstrap.sh installs both.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
out=${2:-$build/screenshots}

cmake --build "$build" --target settings_screenshots settings_window_screenshots
mkdir -p "$out"
# A machine root of its own: the scenes never touch a real installation.
machine=$(mktemp -d "${TMPDIR:-/tmp}/sorvane-screenshots-XXXXXX")
trap 'rm -rf "$machine"' EXIT INT TERM
for scenes in settings_screenshots settings_window_screenshots; do
    SORVANE_ROOT=$machine XDG_CONFIG_HOME=$machine/config QT_QPA_PLATFORM=xcb \
        ASAN_OPTIONS=detect_leaks=0 \
        xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/$scenes" "$out"
done
echo "pictures in $out"
