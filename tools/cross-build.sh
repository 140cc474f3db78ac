#!/usr/bin/env bash
# Cross-builds the unit's programs for the boards: armhf (32-bit ARM,
# hard-float) and arm64, with Debian 12's cross toolchains and the target's
# multiarch -dev packages; no sanitizers, tests, benchmarks, fuzzers or
# front-panel test hooks. Prints a report per architecture: per program
# whether it was built, its file(1) line and size, and every dependency apt
# could not install for the architecture, with apt's own message.
#
#   tools/cross-build.sh [armhf|arm64|all] [--out DIR] [--jobs N]
#
# Several of the target's -dev packages cannot be installed beside the build
# machine's own (CZMQ's, GStreamer's, OpenCV's under them), so each
# architecture builds inside a Debian 12 chroot of its own made with
# debootstrap (<repository>/../cross/<arch>-root, or $UNIT_CROSS_DIR/<arch>-root),
# with the source bind-mounted read-only; the build machine only gains
# debootstrap. The chroot and its build folder are kept, so a second run
# installs nothing and builds only what changed. Run as root on Debian 12,
# with Debian's mirror reachable ($UNIT_CROSS_MIRROR).
#
# Not part of CI: a chroot per architecture with its packages and two full
# builds take far longer than a CI run.
#
# Output: DIR/<arch>/bin/<program> (stripped: what goes on a board),
# DIR/<arch>/report.txt, DIR/<arch>/apt/<package>.txt (apt's message for a
# package it could not install), DIR/<arch>/build.log.
set -euo pipefail

# The programs of both boards, and fpimagegen, which draws the front panels'
# images on the board (the build machine cannot run it).
PROGRAMS=(Bootprom Regpoke Rackd Loudd Cardd Cardloud Touchdeck Barview Codecview Metaview fpimagegen
          Audiocast Cardcast)

# The target's libraries the programs link: tools/setup.sh's list without the
# test, fuzz, benchmark and run-time-only packages.
TARGET_PACKAGES=(
  libzmq3-dev libczmq-dev qtbase5-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstreamer-plugins-bad1.0-dev
  libsoup-3.0-dev libjson-glib-dev libssl-dev
)
# The build machine's side inside the chroot (Qt's moc, rcc and uic come from
# qtbase5-dev-tools; RapidJSON is headers only).
BUILD_PACKAGES=(cmake ninja-build pkg-config qtbase5-dev-tools rapidjson-dev file)

SUITE=bookworm
MIRROR=${UNIT_CROSS_MIRROR:-http://deb.debian.org/debian}

usage() {
  echo "usage: $0 [armhf|arm64|all] [--out DIR] [--jobs N]" >&2
  exit 2
}

triplet_of() {
  case $1 in
    armhf) echo arm-linux-gnueabihf ;;
    arm64) echo aarch64-linux-gnu ;;
    *) return 1 ;;
  esac
}

installed() { # installed <package[:arch]>
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# ---- Inside the chroot ------------------------------------------------------

# The direct dependencies of a package (first of each alternative, the first
# provider of a virtual package).
direct_depends() {
  apt-cache depends --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
    --no-enhances "$1" | awk '
      /^  \|?Depends: / {
        take = !skip; skip = ($1 == "|Depends:"); virt = 0
        if (!take) next
        if ($2 ~ /^</) { virt = 1; next }
        print $2; next
      }
      /^    / { if (virt) { print $1; virt = 0 } }'
}

# Installs the target's packages. One apt cannot install is recorded with
# apt's message in /out/apt/<package>.txt; then, as a last resort, apt
# installs what it can of its dependencies and the package and its
# uninstallable dependencies are unpacked without theirs (dpkg
# --force-depends), which is enough to compile and link against them. Those
# are listed in /out/apt/forced.txt (dpkg's warnings: forced.log).
inner_install() {
  local arch=$1 pkg dep
  export DEBIAN_FRONTEND=noninteractive
  dpkg --add-architecture "$arch"
  apt-get update -qq
  local tools=()
  for pkg in crossbuild-essential-"$arch" "${BUILD_PACKAGES[@]}"; do
    installed "$pkg" || tools+=("$pkg")
  done
  [ ${#tools[@]} -eq 0 ] || apt-get install -y -qq --no-install-recommends "${tools[@]}" >/dev/null

  local missing=()
  for pkg in "${TARGET_PACKAGES[@]}"; do
    installed "$pkg:$arch" || missing+=("$pkg:$arch")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  mkdir -p /out/apt
  if apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null 2>&1; then
    return 0
  fi
  local failed=() force=()
  for pkg in "${missing[@]}"; do
    if ! apt-get install -y -qq --no-install-recommends "$pkg" >/dev/null 2>&1; then
      # The simulation explains the failure in full.
      apt-get -s install --no-install-recommends "$pkg" >/out/apt/"${pkg%%:*}".txt 2>&1 || true
      failed+=("$pkg")
    fi
  done
  for pkg in "${failed[@]}"; do
    for dep in $(direct_depends "$pkg"); do
      installed "$dep" && continue
      apt-get install -y -qq --no-install-recommends "$dep" >/dev/null 2>&1 || force+=("$dep")
    done
    force+=("$pkg")
  done
  printf '%s\n' "${force[@]}" >/out/apt/forced.txt
  local debs; debs=$(mktemp -d)
  chown _apt "$debs" # apt downloads as its own user
  (cd "$debs" && apt-get download -qq "${force[@]}")
  dpkg --force-depends -i "$debs"/*.deb >/out/apt/forced.log 2>&1
  rm -rf "$debs"
}

inner_build() {
  local arch=$1 jobs=$2 triplet
  triplet=$(triplet_of "$arch")
  local build=/root/build
  cmake -S /src -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE=/src/cmake/toolchains/"$arch".cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DUNIT_TESTS=OFF -DUNIT_SANITIZE=OFF -DUNIT_BENCH=OFF -DUNIT_FUZZ=OFF -DUNIT_FP_TEST_INPUT=OFF \
    >/out/build.log 2>&1 || { echo "configure failed: see $arch/build.log" >/out/configure-failed.txt; return 0; }
  rm -f /out/configure-failed.txt
  # -k 0: a program that fails does not stop the others. Then each program
  # on its own: built only if its target is now complete (an executable left
  # from an earlier run does not count).
  cmake --build "$build" -j "$jobs" --target "${PROGRAMS[@]}" -- -k 0 >>/out/build.log 2>&1 || true
  mkdir -p /out/bin
  rm -f /out/built.txt.new
  local prog exe
  for prog in "${PROGRAMS[@]}"; do
    rm -f /out/bin/"$prog"
    cmake --build "$build" -j "$jobs" --target "$prog" >>/out/build.log 2>&1 || continue
    exe=$(find "$build" -type f -name "$prog" -perm -u+x -print -quit)
    [ -n "$exe" ] || continue
    "$triplet"-strip -o /out/bin/"$prog" "$exe"
    printf '%s|%s|%s\n' "$prog" "$(stat -c %s "$exe")" "$(file -b "$exe")" >>/out/built.txt.new
  done
  mv -f /out/built.txt.new /out/built.txt 2>/dev/null || : >/out/built.txt
}

if [ "${1:-}" = "--inside" ]; then
  shift
  case $1 in
    install) inner_install "$2" ;;
    build) inner_build "$2" "$3" ;;
  esac
  exit 0
fi

# ---- On the build machine ---------------------------------------------------

REPO=$(cd "$(dirname "$0")/.." && pwd)
CROSS_DIR=${UNIT_CROSS_DIR:-$(dirname "$REPO")/cross}
OUT=$REPO/build/cross
JOBS=2
ARCHES=(armhf arm64)
while [ $# -gt 0 ]; do
  case $1 in
    armhf|arm64) ARCHES=("$1") ;;
    all) ARCHES=(armhf arm64) ;;
    --out) [ $# -ge 2 ] || usage; OUT=$2; shift ;;
    --jobs) [ $# -ge 2 ] || usage; JOBS=$2; shift ;;
    *) usage ;;
  esac
  shift
done
[[ $JOBS =~ ^[1-9][0-9]*$ ]] || usage
if [ "$(id -u)" -ne 0 ]; then
  echo "cross-build: run as root (it makes a chroot per architecture)" >&2
  exit 1
fi
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)

# The build machine gains debootstrap, and nothing it already has changes.
need_debootstrap() {
  command -v debootstrap >/dev/null && return 0
  apt-get update -qq
  if apt-get -s install --no-install-recommends debootstrap | grep -q '^Remv\|^Inst .*\['; then
    echo "cross-build: installing debootstrap would change packages of this machine; install it by hand" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
}

# A finished chroot carries etc/unit-cross-root; an interrupted debootstrap
# leaves only <root>.new, which is made again.
make_root() {
  local root=$1
  [ -e "$root/etc/unit-cross-root" ] && return 0
  need_debootstrap
  rm -rf "$root.new"
  mkdir -p "$(dirname "$root")"
  echo "cross-build: debootstrap $SUITE into $root"
  debootstrap --variant=minbase "$SUITE" "$root.new" "$MIRROR" >"$root.debootstrap.log" 2>&1 || {
    echo "cross-build: debootstrap failed, see $root.debootstrap.log" >&2
    exit 1
  }
  cat >"$root.new/etc/apt/sources.list" <<EOF
deb $MIRROR $SUITE main
deb $MIRROR $SUITE-updates main
deb ${MIRROR%/debian}/debian-security $SUITE-security main
EOF
  mkdir -p "$root.new/src" "$root.new/out"
  touch "$root.new/etc/unit-cross-root"
  mv "$root.new" "$root"
}

# Runs this script inside the chroot in a private mount namespace: its mounts
# (proc, dev, the read-only source, the output folder) end with it.
in_root() { # in_root <root> <out> <inner arguments...>
  local root=$1 out=$2
  shift 2
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  unshare --mount --propagation private -- /bin/bash -euo pipefail -c '
    root=$1 src=$2 out=$3; shift 3
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount --bind "$src" "$root/src"
    mount -o remount,bind,ro "$root/src"
    mount --bind "$out" "$root/out"
    exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
      /bin/bash /src/tools/cross-build.sh --inside "$@"
  ' in-root "$root" "$REPO" "$out" "$@"
}

# apt's own explanation in its output: from its list of unmet dependencies or
# its first error on, else the output's end.
apt_error() {
  local text; text=$(sed -n '/unmet dependencies\|^E: /,$p' "$1")
  if [ -n "$text" ]; then echo "$text"; else tail -n 15 "$1"; fi
}

report() { # report <arch> <out> <seconds>
  local arch=$1 out=$2 seconds=$3 prog line size desc
  echo "== $arch ($(triplet_of "$arch")): $((seconds / 60)) min $((seconds % 60)) s"
  if [ -e "$out/configure-failed.txt" ]; then
    echo "  configure failed: $out/build.log"
  fi
  for prog in "${PROGRAMS[@]}"; do
    line=$(grep "^$prog|" "$out/built.txt" 2>/dev/null || true)
    if [ -z "$line" ]; then
      printf '  %-11s NOT BUILT (see %s)\n' "$prog" "$out/build.log"
      continue
    fi
    IFS='|' read -r _ size desc <<<"$line"
    printf '  %-11s built, %s bytes (stripped %s): %s\n' "$prog" "$size" \
      "$(stat -c %s "$out/bin/$prog")" "$desc"
  done
  local msg
  for msg in "$out"/apt/*.txt; do
    [ -e "$msg" ] || continue
    [ "$(basename "$msg")" = forced.txt ] && continue
    echo "  $(basename "$msg" .txt):$arch could not be installed by apt:"
    apt_error "$msg" | sed 's/^/    /'
  done
  if [ -s "$out/apt/forced.txt" ]; then
    echo "  unpacked without their dependencies (dpkg --force-depends): $(tr '\n' ' ' <"$out/apt/forced.txt")"
  fi
}

status=0
for arch in "${ARCHES[@]}"; do
  root=$CROSS_DIR/$arch-root
  out=$OUT/$arch
  mkdir -p "$out"
  start=$(date +%s)
  make_root "$root"
  in_root "$root" "$out" install "$arch"
  in_root "$root" "$out" build "$arch" "$JOBS"
  report "$arch" "$out" $(($(date +%s) - start)) | tee "$out/report.txt"
  grep -q "NOT BUILT\|configure failed" "$out/report.txt" && status=1
done
exit $status
