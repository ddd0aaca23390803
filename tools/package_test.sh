#!/bin/sh
# The Debian package on this machine: installs it with dpkg, runs the installed sorvane and
# SVCmd (--version, a mirror on a machine root of its own), removes it with dpkg --purge and
# checks that nothing the package owned is left behind, while the mirrored data stays.
# Needs root; skips (exit 77) without it, or when a sorvane package is installed already (a real
# installation is never touched).
#   tools/package_test.sh [PACKAGE.deb]    # default: built by tools/package.sh
set -eu
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: installing a package needs root"
    exit 77
fi
if dpkg-query -W -f='${Status}' sorvane 2>/dev/null | grep -q 'installed'; then
    echo "skipped: a sorvane package is installed on this machine"
    exit 77
fi
package=${1:-}
if [ -z "$package" ]; then
    package=$(tools/package.sh | tail -n 1)
fi
work=$(mktemp -d)
trap 'dpkg --purge sorvane >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

dpkg-deb -c "$package" | awk '{print $6}' | sed 's|^\.||; s|/$||' | grep . >"$work/contents"
grep -qx /usr/bin/sorvane "$work/contents" || fail "no sorvane in $package"
if grep -Eq '_test|gtest|/tests?/' "$work/contents"; then
    fail "tests in the package"
fi
# What the package brings that is not there yet; the folders it shares with others stay.
while read -r path; do
    [ -e "$path" ] || echo "$path"
done <"$work/contents" >"$work/files"
dpkg -i "$package" >"$work/dpkg.out" 2>&1 || { cat "$work/dpkg.out"; fail "dpkg -i"; }

for program in /usr/bin/sorvane /usr/bin/SVCmd; do
    [ -x "$program" ] || fail "$program not installed"
    if ldd "$program" | grep -q 'not found'; then
        ldd "$program"
        fail "$program cannot find its libraries"
    fi
done
# A desktop item names a program the package installed.
for item in $(grep '\.desktop$' "$work/contents"); do
    program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$item" | head -n 1)
    [ -x "$program" ] || fail "$item starts $program, which is not installed"
done
version=$(/usr/bin/sorvane --version)
echo "$version" | grep -Eq '^sorvane [0-9]+\.[0-9]+' || fail "sorvane --version: $version"
/usr/bin/SVCmd --version | grep -Eq '^SVCmd [0-9]+\.[0-9]+' || fail "SVCmd --version"
# The installed catalog is found: English outside a Japanese locale.
LC_ALL=C.UTF-8 LANGUAGE= /usr/bin/sorvane --help | grep -q '^Usage: sorvane' ||
    fail "the installed sorvane does not find its English catalog"

mkdir -p "$work/root" "$work/one/sub"
echo photo >"$work/one/sub/a.jpg"
SORVANE_ROOT="$work/root" /usr/bin/sorvane mirror "$work/one" "$work/two" >"$work/mirror.out" 2>&1 ||
    { cat "$work/mirror.out"; fail "mirror with the installed sorvane"; }
cmp "$work/one/sub/a.jpg" "$work/two/sub/a.jpg" || fail "the mirror did not copy"
SORVANE_ROOT="$work/root" /usr/bin/sorvane mirror "$work/one" "$work/three" --both \
    >"$work/mirror.out" 2>&1 || { cat "$work/mirror.out"; fail "two-way mirror"; }

dpkg --purge sorvane >"$work/dpkg.out" 2>&1 || { cat "$work/dpkg.out"; fail "dpkg --purge"; }
left=0
while read -r path; do
    if [ -e "$path" ] || [ -L "$path" ]; then
        echo "left behind: $path" >&2
        left=1
    fi
done <"$work/files"
[ -e /usr/lib/systemd/system/sorvane.service ] && { echo "left behind: the unit" >&2; left=1; }
[ "$left" -eq 0 ] || fail "the package left files behind"
# The users' data stays.
cmp "$work/one/sub/a.jpg" "$work/two/sub/a.jpg" || fail "the mirrored data went with the package"
echo "package test passed: $version"
