#!/usr/bin/env bash
# What hostile peers make the unit's programs hold, and whether the programs
# keep their heartbeats and peers: the usual set of peer-attack runs (see
# testsupport/tools/PeerAttackMain.cpp) on the programs of one build, one
# line of figures each. Measure a Release build without sanitizers, before
# and after a change:
#
#   tools/peer-attack-figures.sh BUILD [PEER_ATTACK] [SET...]
#
#   BUILD        the build folder whose programs are measured
#   PEER_ATTACK  the measuring tool (default BUILD/testsupport/peer-attack;
#                give this tree's for a build that lacks it)
#   SET          frames again documents connections large subscriptions
#                pubframes churn idle (default: all)
#
# Runs inside the network sandbox (testsupport/sandbox-run), one program at
# a time. The floods take up to a few GB of memory for a few seconds on
# builds that do not bound them (--cap bounds the frame floods at 1 GiB).
set -uo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: $0 BUILD [PEER_ATTACK] [SET...]}" && pwd)
tool=${2:-$build/testsupport/peer-attack}
shift $(($# >= 2 ? 2 : 1))
sets=("$@")
[ ${#sets[@]} -eq 0 ] && sets=(frames again documents connections large subscriptions pubframes churn idle)

rackd=$build/boardservice/Rackd
cardd=$build/cardservice/Cardd
simboard=$(find "$build" -name simboard -type f -perm -u+x | head -1)
metaview=$(find "$build/frontpanel" -name Metaview -type f -perm -u+x | head -1)
codecview=$(find "$build/frontpanel" -name Codecview -type f -perm -u+x | head -1)
touchdeck=$(find "$build/frontpanel" -name Touchdeck -type f -perm -u+x | head -1)
hard=$(ulimit -Hn)

run() { # label, then peer-attack's arguments
  local label=$1
  shift
  printf '%-40s ' "$label"
  "$top/testsupport/sandbox-run" "$tool" "$@" 2>&1 | tail -1
}

# Each program as the unit starts it.
rackd_args=(--board main --simboard "$simboard" --hb Rackd)
cardd_args=(--board card --simboard "$simboard" --hb Cardd --hb-tcp 169.254.2.2)
panel_env=(--env QT_QPA_PLATFORM=offscreen)
# Hostile publishers where a front panel connects (its own publisher left
# out), with the size of their documents: the application server's, the
# Dolby decoder's, the others'.
panel_peers() { # own publisher, sizes: application server, Dolby decoder, others
  local name size
  for name in appServer.ipc dlbMetadataPub.ipc hwmStatesPub.ipc TouchdeckPub.ipc BarviewLeftPub.ipc \
      BarviewRightPub.ipc CodecviewPub.ipc MetaviewPub.ipc FpMeterPub.ipc hwmMeterDataPub.ipc notificatioMq.ipc \
      SwInstallerPub.ipc SwInstallHandlerPub.ipc sysSettings.ipc hwmProg1LoudnessDataPub.ipc; do
    case $name in
      "$1") continue ;;
      appServer.ipc) size=$2 ;;
      dlbMetadataPub.ipc) size=$3 ;;
      *) size=$4 ;;
    esac
    printf -- '--bind\nipc:%s@%s\n' "$name" "$size"
  done
}

# The bound publishers a peer reaches: Rackd's and Cardd's states ports and
# Touchdeck's own publisher.
publisher_run() { # label, attack, then peer-attack's arguments
  local label=$1 attack=$2
  shift 2
  run "$attack Rackd $label" "${rackd_args[@]}" --connect tcp://169.254.2.2:2000 --attack "$attack" "$@" -- "$rackd"
  run "$attack Cardd $label" "${cardd_args[@]}" --connect tcp://169.254.2.3:2000 --attack "$attack" "$@" \
    -- "$cardd" -i unitcard0
  run "$attack Touchdeck $label" "${panel_env[@]}" --connect ipc:TouchdeckPub.ipc --attack "$attack" "$@" \
    -- "$touchdeck" Dual
}

for set in "${sets[@]}"; do
  case $set in
  frames)
    # A message that never ends, up to 1 GiB: of 8 MiB frames (over every
    # endpoint's limit), of frames one byte under the endpoint's limit, and
    # of empty frames.
    for size in 8388608 under 0; do
      r=$([ $size = under ] && echo 262143 || echo $size)
      c=$([ $size = under ] && echo 1048575 || echo $size)
      m=$([ $size = under ] && echo 65535 || echo $size)
      n=$([ $size = 8388608 ] && echo 128 || echo 100000000)
      run "frames $r Rackd (TCP 2000 of .3)" "${rackd_args[@]}" --bind tcp://169.254.2.3:2000 \
        --attack frames --size "$r" --count "$n" -- "$rackd"
      run "frames $c Cardd (TCP 7000 of .2)" "${cardd_args[@]}" --bind tcp://169.254.2.2:7000 \
        --attack frames --size "$c" --count "$n" -- "$cardd" -i unitcard0
      run "frames $m Metaview (TCP 2004)" "${panel_env[@]}" --bind tcp://127.0.0.1:2004 \
        --attack frames --size "$m" --count "$n" -- "$metaview"
    done
    ;;
  again)
    # A message of frames one byte under the limit that never ends, begun
    # again each time the program connects again after a drop, for 60 s:
    # at 32 MiB a second, and as fast as the program reads; from 3 s after
    # the program's start (the flood is under way when its ceiling settles)
    # and from 35 s (after that).
    for wait in 3 35; do
      for rate in 32 0; do
        again=(--attack frames --again 60 --rate $rate --wait $wait)
        run "again $rate MiB/s from $wait s Rackd" "${rackd_args[@]}" --bind tcp://169.254.2.3:2000 \
          "${again[@]}" --size 262143 -- "$rackd"
        run "again $rate MiB/s from $wait s Cardd" "${cardd_args[@]}" --bind tcp://169.254.2.2:7000 \
          "${again[@]}" --size 1048575 -- "$cardd" -i unitcard0
        run "again $rate MiB/s from $wait s Metaview" "${panel_env[@]}" --hb Metaview --bind tcp://127.0.0.1:2004 \
          "${again[@]}" --size 65535 -- "$metaview"
      done
    done
    ;;
  subscriptions)
    # Distinct subscriptions on one connection: a million of 127 bytes, then
    # a hundred thousand of 4 KiB (over a publisher's frame limit).
    publisher_run "127 B" subscriptions --count 1000000 --size 127 --seconds 5
    publisher_run "4 KiB" subscriptions --count 100000 --size 4096 --seconds 5
    ;;
  pubframes)
    # A message that never ends, sent to the publisher: empty frames, and
    # frames one byte under a publisher's limit.
    publisher_run "0 B" pubframes --count 1000000000 --size 0 --seconds 5
    publisher_run "255 B" pubframes --count 100000000 --size 255 --seconds 5
    ;;
  churn)
    # 60 s of connections made and closed, then 60 s of quiet.
    publisher_run "60 s" churn --seconds 60
    ;;
  idle)
    # 2000 subscribers of everything that never read, for 60 s.
    publisher_run "2000" idle --count 2000 --seconds 60
    ;;
  documents)
    # 200 documents of 15 MiB queued at once, then of the largest size the
    # endpoint takes (1 MiB from the application server, 256 KiB from the
    # option card, 64 KiB from the Dolby decoder).
    for size in 15728640 max; do
      r=$([ $size = max ] && echo 262144 || echo $size)
      c=$([ $size = max ] && echo 1048576 || echo $size)
      m=$([ $size = max ] && echo 65536 || echo $size)
      run "documents $size Rackd" "${rackd_args[@]}" --bind tcp://169.254.2.3:2000 --attack documents \
        --count 200 --size "$r" --seconds 20 -- "$rackd"
      run "documents $size Cardd" "${cardd_args[@]}" --bind tcp://169.254.2.2:7000 --attack documents \
        --count 200 --size "$c" --seconds 20 -- "$cardd" -i unitcard0
      run "documents $size Metaview" "${panel_env[@]}" --bind tcp://127.0.0.1:2004 --attack documents \
        --count 200 --size "$m" --seconds 20 -- "$metaview"
    done
    ;;
  connections)
    # ~970 connections to the bound TCP 2000 under a soft limit of 1024
    # (the hard limit the machine's), then a hard limit of 1024 itself.
    for limit in "1024:$hard" 1024:1024; do
      run "connections $limit Rackd" "${rackd_args[@]}" --attack connections --count 970 \
        --connect tcp://169.254.2.2:2000 -- prlimit --nofile="$limit" -- "$rackd"
      run "connections $limit Cardd" "${cardd_args[@]}" --attack connections --count 970 \
        --connect tcp://169.254.2.3:2000 -- prlimit --nofile="$limit" -- "$cardd" -i unitcard0
    done
    ;;
  large)
    # One document per subscribed topic: 15 MiB, then the largest each
    # endpoint takes.
    for size in 15728640 max; do
      a=$([ $size = max ] && echo 1048576 || echo $size)
      d=$([ $size = max ] && echo 262144 || echo $size)
      y=$([ $size = max ] && echo 65536 || echo $size)
      mapfile -t tp < <(panel_peers TouchdeckPub.ipc "$a" "$y" "$d")
      mapfile -t cp < <(panel_peers CodecviewPub.ipc "$a" "$y" "$d")
      mapfile -t mp < <(panel_peers MetaviewPub.ipc "$a" "$y" "$d")
      run "large $size Touchdeck" "${panel_env[@]}" "${tp[@]}" --attack large --seconds 15 -- "$touchdeck" Dual
      run "large $size Codecview" "${panel_env[@]}" "${cp[@]}" --attack large --seconds 15 -- "$codecview" Dual
      run "large $size Metaview" "${panel_env[@]}" "${mp[@]}" --bind "tcp://127.0.0.1:2004@$y" --attack large \
        --seconds 15 -- "$metaview" Dual
      run "large $size Rackd" "${rackd_args[@]}" --bind "tcp://169.254.2.3:2000@$d" --bind "ipc:appServer.ipc@$a" \
        --bind "tcp://169.254.2.2:7000@$a" --bind "ipc:GPICmdHandlerPub.ipc@$d" --bind "ipc:FpMeterPub.ipc@$d" \
        --bind "tcp://127.0.0.1:6002@$d" --attack large --seconds 15 -- "$rackd"
      run "large $size Cardd" "${cardd_args[@]}" --bind "tcp://169.254.2.2:7000@$a" \
        --bind "tcp://169.254.2.3:7000@$a" --bind "tcp://169.254.2.2:2000@$d" --attack large --seconds 15 \
        -- "$cardd" -i unitcard0
    done
    ;;
  esac
done
