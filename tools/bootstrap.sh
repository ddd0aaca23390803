#!/usr/bin/env bash
# Installs every Debian package the project needs to build and test; only what is missing.
# Idempotent: a second run installs nothing. Also makes the ja_JP.UTF-8 locale when missing. Needs root (or sudo) when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  clang libclang-rt-14-dev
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
  file
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -eq 0 ]; then
  echo "bootstrap: all packages present"
else
  echo "bootstrap: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The Japanese locale, under which the Japanese man pages are made.
if ! locale -a 2>/dev/null | grep -qiE '^ja_JP\.utf-?8$'; then
  echo "bootstrap: generating the ja_JP.UTF-8 locale"
  $sudo sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi
