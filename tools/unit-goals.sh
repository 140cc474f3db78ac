# tools/unit-goals.txt read and judged for bash (sourced by run-unit.sh):
#   goals_load FILE             reads the goals once; false when it cannot
#   goal_of NAME                sets goal (the text shown, empty without a
#                               goal), cpu_goal (hundredths of % of one core,
#                               for the whole program) and kb_goal (kB; 0:
#                               memory not judged)
#   goal_met HUNDREDTHS RSS_KB  after goal_of: sets met to "met" or "NOT met"
# Builtins only, no subshell: run-unit.sh judges inside its main loop's
# second, on a machine the unit itself loads.
goal_patterns=() goal_cpus=() goal_mibs=() goal_streams=()

goals_load() { # file
  local pattern cpu mib streams
  goal_patterns=() goal_cpus=() goal_mibs=() goal_streams=()
  while read -r pattern cpu mib streams; do
    [[ -z $pattern || $pattern == \#* ]] && continue
    goal_patterns+=("$pattern") goal_cpus+=("$cpu") goal_mibs+=("$mib") goal_streams+=("$streams")
  done <"$1" || return 1
  [ ${#goal_patterns[@]} -gt 0 ]
}

goal_hundredths() { # "2", "1.5" or "0.25" -> hundredths: "200", "150", "25"
  local whole=${1%%.*} part=
  [[ $1 == *.* ]] && part=${1#*.}
  part=${part}00
  hundredths=$((10#${whole:-0} * 100 + 10#${part:0:2}))
}

goal_of() { # name
  local i streams
  goal="" cpu_goal=0 kb_goal=0
  for ((i = 0; i < ${#goal_patterns[@]}; i++)); do
    [[ $1 =~ ^(${goal_patterns[i]})$ ]] || continue
    streams=${goal_streams[i]}
    goal_hundredths "${goal_cpus[i]}"
    cpu_goal=$((hundredths * (streams > 1 ? streams : 1)))
    kb_goal=$((goal_mibs[i] * 1024))
    goal="< ${goal_cpus[i]} %"
    [ "$streams" -gt 0 ] && goal+=" per stream"
    [ $kb_goal -gt 0 ] && goal+=", < ${goal_mibs[i]} MiB"
    return 0
  done
}

goal_met() { # cpu hundredths, resident kB
  met=met
  [ "$1" -lt $cpu_goal ] || met="NOT met"
  [ $kb_goal -eq 0 ] || [ "$2" -lt $kb_goal ] || met="NOT met"
}
