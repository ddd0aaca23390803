#!/bin/sh
# Renders the settings application's windows, dialogs and pages under Xvfb with the installed
# fonts and saves one PNG per scene, in Japanese (OUT_DIR/ja) and in English (OUT_DIR/en), for a
# person to look at: overlapping, clipped or missing-glyph text is a defect. The pictures stay
# outside git.
#
#   tools/screenshots.sh [BUILD_DIR [OUT_DIR]]     default: build, BUILD_DIR/screenshots
#
# Needs xvfb (xvfb-run) and a CJK font (fonts-noto-cjk); tools/bootstrap.sh installs both.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
out=${2:-$build/screenshots}
programs="settings_screenshots settings_window_screenshots"

# shellcheck disable=SC2086 # one target per word
cmake --build "$build" --target $programs
# A machine root of its own: the scenes never touch a real installation.
machine=$(mktemp -d "${TMPDIR:-/tmp}/sorvane-screenshots-XXXXXX")
trap 'rm -rf "$machine"' EXIT INT TERM
for language in ja_JP.UTF-8:ja C.UTF-8:en; do
    folder=$out/${language#*:}
    mkdir -p "$folder"
    for program in $programs; do
        rm -rf "${machine:?}"/*
        LANG=${language%:*} LC_ALL= LANGUAGE= SORVANE_ROOT=$machine QT_QPA_PLATFORM=xcb \
            ASAN_OPTIONS=detect_leaks=0 \
            xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/$program" "$folder"
    done
done
echo "pictures in $out/ja and $out/en"
