#!/usr/bin/env bash
# Installs every Debian 12 package the unit's software needs to build, run
# on the simulated boards and test. Safe to run again: apt-get skips what is
# already there. As a non-root user it prints the command instead.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ninja-build lld
  libzmq3-dev libczmq-dev rapidjson-dev
  qtbase5-dev libfontconfig-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstreamer-plugins-bad1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-nice
  libsoup2.4-dev libjson-glib-dev libssl-dev
  libsoup-3.0-dev glib-networking ca-certificates openssl gstreamer1.0-alsa
  libgtest-dev libgmock-dev libbenchmark-dev libebur128-dev edid-decode
  iproute2 util-linux procps fonts-dejavu-core xvfb imagemagick gdb
  clang libclang-rt-14-dev
  python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: every package is installed"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: run as root:"
  echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
