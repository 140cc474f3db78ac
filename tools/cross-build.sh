#!/usr/bin/env bash
# Cross-builds the unit's programs for the boards: armhf (32-bit ARM,
# hard-float) and arm64, with Debian 12's cross toolchains and the target's
# multiarch -dev packages; no sanitizers, tests, benchmarks, fuzzers or
# front-panel test hooks. Prints a report per architecture: per program
# whether it was built, its file(1) line and size, whether it ran under
# user-mode emulation (below), and every dependency apt could not install
# for the architecture, with apt's own message.
#
#   tools/cross-build.sh [armhf|arm64|all] [--out DIR] [--jobs N]
#   tools/cross-build.sh --self-test   (the apt-output check; no root needed)
#
# Several of the target's -dev packages cannot be installed beside the build
# machine's own (CZMQ's, GStreamer's, OpenCV's under them), so each
# architecture builds inside a Debian 12 chroot of its own made with
# debootstrap (<repository>/../cross/<arch>-root, or $UNIT_CROSS_DIR/<arch>-root),
# with the source bind-mounted read-only; the build machine only gains
# debootstrap and qemu-user-static (new packages only: the script stops
# rather than upgrade or remove one). The chroot and its build folder are
# kept, so a second run installs nothing and builds only what changed. Run
# as root on Debian 12, with Debian's mirror reachable ($UNIT_CROSS_MIRROR).
#
# Then each built program runs briefly under user-mode emulation
# (qemu-arm-static / qemu-aarch64-static with the chroot as the library
# root), on a simulated main board of its own run root (UNIT_SIM=1) and in a
# private network namespace: Bootprom writes its hardware-information file,
# Regpoke reads register 1, the back-end programs print their usage (-h),
# the streaming programs their help (--help), fpimagegen draws the
# front-panel images and each front panel starts its event loop (offscreen)
# and ends on SIGTERM. The report says per program whether it ran.
#
# Not part of CI: a chroot per architecture with its packages and two full
# builds take far longer than a CI run.
#
# Output: DIR/<arch>/bin/<program> (stripped: what goes on a board),
# DIR/<arch>/report.txt, DIR/<arch>/apt/<package>.txt (apt's message for a
# package it could not install), DIR/<arch>/build.log, DIR/<arch>/run/ (the
# emulated runs' run root and each program's output, <program>.log).
set -euo pipefail

# The programs of both boards, and fpimagegen, which draws the front panels'
# images on the board (the build machine cannot run it).
PROGRAMS=(Bootprom Regpoke Rackd Loudd Cardd Cardloud Touchdeck Barview Codecview Metaview fpimagegen
          Audiocast Cardcast)

# The target's libraries the programs link: tools/setup.sh's list without the
# test, fuzz, benchmark and run-time-only packages.
TARGET_PACKAGES=(
  libzmq3-dev libczmq-dev qtbase5-dev libfontconfig-dev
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

# Whether apt's simulation (apt-get -s, on standard input) changes a package
# that is installed: an upgrade or downgrade reads "Inst NAME [OLD] (NEW ...)",
# a removal "Remv NAME [OLD]". A new package reads "Inst NAME (VERSION ...
# [ARCH])": its only brackets are the architecture's.
changes_installed() {
  grep -qE '^(Remv |Inst [^ ]+ \[)'
}

# The check against apt's own lines of each kind (CTest: cross_build_selftest).
self_test() {
  local passed=0 failures=0 name expected text got
  while IFS='|' read -r name expected text; do
    if printf '%b\n' "$text" | changes_installed; then got=change; else got=none; fi
    if [ "$got" = "$expected" ]; then
      echo "ok   $name"
      passed=$((passed + 1))
    else
      echo "FAIL $name: expected $expected, got $got"
      failures=$((failures + 1))
    fi
  done <<'EOF_CASES'
new package of all architectures|none|Inst debootstrap (1.0.128+nmu2+deb12u2 Debian:12.15/oldstable [all])\nConf debootstrap (1.0.128+nmu2+deb12u2 Debian:12.15/oldstable [all])
new package of this architecture|none|Inst qemu-user-static (1:7.2+dfsg-7+deb12u18+b3 Debian:12.15/oldstable [amd64])
new package and new dependencies|none|Inst libfoo1 (1.2-3 Debian:12.15/oldstable [amd64])\nInst foo (1.2-3 Debian:12.15/oldstable [amd64])\nConf libfoo1 (1.2-3 Debian:12.15/oldstable [amd64])\nConf foo (1.2-3 Debian:12.15/oldstable [amd64])
upgrade of an installed package|change|Inst debootstrap (1.0.128+nmu2+deb12u2 Debian:12.15/oldstable [all])\nInst libc6 [2.36-9+deb12u9] (2.36-9+deb12u10 Debian:12.15/oldstable [amd64])
downgrade of an installed package|change|Inst libc6 [2.36-9+deb12u10] (2.36-9+deb12u9 Debian:12.11/stable [amd64])
removal|change|Remv binfmt-support [2.2.2-2]\nInst qemu-user-static (1:7.2+dfsg-7+deb12u18+b3 Debian:12.15/oldstable [amd64])
nothing to do|none|
EOF_CASES
  echo "$passed passed, $failures failed"
  [ "$failures" -eq 0 ]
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
    -DUNIT_TESTS=OFF -DUNIT_SANITIZE=OFF -DUNIT_BENCH=OFF -DUNIT_FUZZ=OFF \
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

# ---- Emulated runs (on the build machine, in a private network namespace) --

qemu_of() {
  case $1 in
    armhf) echo qemu-arm-static ;;
    arm64) echo qemu-aarch64-static ;;
    *) return 1 ;;
  esac
}

# A subshell that becomes the emulated program (so that $! of a background
# run is the process to signal): the run's own environment, a bound in
# seconds, the chroot as the library root. Qt is told where the chroot's
# plugins are: under qemu-aarch64-static it does not find its offscreen
# platform plugin at its built-in path through the library root.
emulated() { # emulated <seconds> <program> [arguments...]
  local seconds=$1 prog=$2
  shift 2
  exec env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$RUN" LANG=C.UTF-8 LC_ALL=C.UTF-8 UNIT_ROOT="$RUN" UNIT_SIM=1 \
    QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$ROOT/usr/lib/$TRIPLET/qt5/plugins" XDG_RUNTIME_DIR="$RUN/xdg" \
    timeout -k 10 "$seconds" "$QEMU" -L "$ROOT" "$EMU_OUT/bin/$prog" "$@"
}

ran() { printf '%s|ran|%s\n' "$1" "$2" >>"$EMU_OUT/ran.txt.new"; }

not_ran() { # not_ran <program> <exit status>: with the end of its output
  local why
  case $2 in
    124) why="no end within its time" ;;
    12[5-7]) why="could not be started under $QEMU (status $2)" ;;
    *) if [ "$2" -gt 128 ]; then why="ended by signal $(($2 - 128))"; else why="status $2"; fi ;;
  esac
  printf '%s|DID NOT RUN|%s: %s\n' "$1" "$why" "$(tail -n 3 "$LOGS/$1.log" | tr '\n' ' ')" >>"$EMU_OUT/ran.txt.new"
}

run_fpimagegen() { # draws the front panels' images into the run root's image folder
  local rc=0 images=$RUN/home/tamsk/mainboard/app/bin/Images
  (emulated 600 fpimagegen) >"$LOGS/fpimagegen.log" 2>&1 || rc=$?
  if [ $rc -eq 0 ] && [ -n "$(ls -A "$images" 2>/dev/null)" ]; then
    ran fpimagegen "drew $(find "$images" -type f | wc -l) front-panel images"
  else
    not_ran fpimagegen $rc
  fi
}

run_bootprom() {
  local rc=0 file=$RUN/PromHwInfo.json
  (emulated 300 Bootprom "$file") >"$LOGS/Bootprom.log" 2>&1 || rc=$?
  if [ $rc -eq 0 ] && [ -s "$file" ]; then
    ran Bootprom "wrote its hardware-information file: $(head -c 300 "$file")"
  else
    not_ran Bootprom $rc
  fi
}

run_regpoke() { # menu 1, register 1 (a single read), menu 0
  local rc=0 line
  printf '1\n1\n0\n' | (emulated 120 Regpoke) >"$LOGS/Regpoke.log" 2>&1 || rc=$?
  line=$(grep -o 'reg 0x1 data:0x[0-9a-f]*' "$LOGS/Regpoke.log" | head -n 1 || true)
  if [ $rc -eq 0 ] && [ -n "$line" ]; then
    ran Regpoke "read register 1 of the simulated board: $line"
  else
    not_ran Regpoke $rc
  fi
}

run_usage() { # a back-end program: -h prints the usage and ends with status 1
  local prog=$1 rc=0 line
  (emulated 120 "$prog" -h) >"$LOGS/$prog.log" 2>&1 || rc=$?
  line=$(grep -m 1 '^Usage:' "$LOGS/$prog.log" || true)
  if [ $rc -eq 1 ] && [ -n "$line" ]; then
    ran "$prog" "printed its usage (-h, status 1): $line"
  else
    not_ran "$prog" $rc
  fi
}

run_help() { # a streaming program: --help prints the options and ends with status 0
  local prog=$1 rc=0 line
  (emulated 120 "$prog" --help) >"$LOGS/$prog.log" 2>&1 || rc=$?
  line=$(awk 'found && NF { sub(/^ +/, ""); print; exit } /^Usage:/ { found = 1 }' "$LOGS/$prog.log")
  if [ $rc -eq 0 ] && [ -n "$line" ]; then
    ran "$prog" "printed its help (--help, status 0): $line"
  else
    not_ran "$prog" $rc
  fi
}

run_panel() { # a front panel: starts its event loop offscreen, ends on SIGTERM with status 0
  local prog=$1 rc=0 waited=0 started="" pid
  shift
  (emulated 600 "$prog" "$@") >"$LOGS/$prog.log" 2>&1 &
  pid=$!
  while ! grep -q 'Starting event loop\.' "$LOGS/$prog.log" && kill -0 $pid 2>/dev/null && [ $waited -lt 300 ]; do
    sleep 1
    waited=$((waited + 1))
  done
  if grep -q 'Starting event loop\.' "$LOGS/$prog.log"; then started=1; fi
  kill -TERM $pid 2>/dev/null || true
  wait $pid || rc=$?
  if [ -n "$started" ] && [ $rc -eq 0 ]; then
    ran "$prog" "started its event loop (offscreen, in ${waited} s) and ended on SIGTERM with status 0"
  else
    not_ran "$prog" $rc
  fi
}

# Every built program, each on the same simulated main board (made by the
# first program that touches it); ran.txt gets one line per program.
emulate() { # emulate <arch> <root> <out>
  QEMU=$(qemu_of "$1")
  TRIPLET=$(triplet_of "$1")
  ROOT=$2
  EMU_OUT=$3
  RUN=$EMU_OUT/run
  LOGS=$RUN/logs
  rm -rf "$RUN" "$EMU_OUT/ran.txt.new"
  # The message folder is the board's, as the unit's start-up makes it.
  mkdir -p "$LOGS" "$RUN/xdg" "$RUN/run/shm/mq"
  chmod 0700 "$RUN/xdg"
  ip link set lo up 2>/dev/null || true # the front panels bind 127.0.0.1
  local prog
  for prog in "${PROGRAMS[@]}"; do
    [ -x "$EMU_OUT/bin/$prog" ] || continue
    case $prog in
      fpimagegen) run_fpimagegen ;;
      Bootprom) run_bootprom ;;
      Regpoke) run_regpoke ;;
      Rackd | Loudd | Cardd | Cardloud) run_usage "$prog" ;;
      Audiocast | Cardcast) run_help "$prog" ;;
      Barview) run_panel Barview LeftMeterDisplay ;;
      Touchdeck | Codecview | Metaview) run_panel "$prog" ;;
      *) not_ran "$prog" 0 ;;
    esac
  done
  mv -f "$EMU_OUT/ran.txt.new" "$EMU_OUT/ran.txt" 2>/dev/null || : >"$EMU_OUT/ran.txt"
}

if [ "${1:-}" = "--emulate" ]; then
  shift
  emulate "$@"
  exit 0
fi

if [ "${1:-}" = "--self-test" ]; then
  self_test
  exit
fi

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

# The build machine gains debootstrap and qemu-user-static, and nothing it
# already has changes.
need_tools() {
  local missing=() pkg
  for pkg in debootstrap qemu-user-static; do
    installed "$pkg" || missing+=("$pkg")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  apt-get update -qq
  if apt-get -s install --no-install-recommends "${missing[@]}" | changes_installed; then
    echo "cross-build: installing ${missing[*]} would change packages of this machine; install it by hand" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# A finished chroot carries etc/unit-cross-root; an interrupted debootstrap
# leaves only <root>.new, which is made again.
make_root() {
  local root=$1
  [ -e "$root/etc/unit-cross-root" ] && return 0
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
  local arch=$1 out=$2 seconds=$3 prog line size desc ran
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
    line=$(grep "^$prog|" "$out/ran.txt" 2>/dev/null || true)
    if [ -z "$line" ]; then
      printf '  %-11s DID NOT RUN: not tried\n' ""
    else
      IFS='|' read -r _ ran desc <<<"$line"
      printf '  %-11s %s under %s: %s\n' "" "$ran" "$(qemu_of "$arch")" "$desc"
    fi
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
need_tools
for arch in "${ARCHES[@]}"; do
  root=$CROSS_DIR/$arch-root
  out=$OUT/$arch
  mkdir -p "$out"
  start=$(date +%s)
  make_root "$root"
  in_root "$root" "$out" install "$arch"
  in_root "$root" "$out" build "$arch" "$JOBS"
  # The programs' own time, apart from the build's.
  unshare --net -- /bin/bash "$0" --emulate "$arch" "$root" "$out"
  report "$arch" "$out" $(($(date +%s) - start)) | tee "$out/report.txt"
  grep -q "NOT BUILT\|configure failed\|DID NOT RUN" "$out/report.txt" && status=1
done
exit $status
