#!/usr/bin/env bash
# Installs every Debian package the project needs to build and test; only what is missing.
# Idempotent: a second run installs nothing. Needs root (or sudo) when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libsqlite3-dev sqlite3
  libpoco-dev
  libboost-dev
  liblhasa-dev jlha-utils
  libpam0g-dev
  libacl1-dev acl
  libsystemd-dev
  libgtest-dev googletest
  python3-aiosmtpd
  qt6-base-dev xvfb xauth fonts-noto-cjk
  gettext locales libboost-locale-dev help2man
  rsync hyperfine unison time
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "bootstrap: all packages present"
  exit 0
fi

echo "bootstrap: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
