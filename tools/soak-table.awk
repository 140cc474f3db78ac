# soak-unit.sh's table: reads its samples and prints, per process of the
# run, the CPU and resident memory of every minute, a summary beside the
# unit's goals and, with final=final, the verdict (see soak-unit.sh).
#
# Inputs: the samples, "P minute time board/name pid ticks rss_kB", then
# the timed beats, "arrival_time beat key ...". Variables: final, status
# (run-unit.sh's exit status), tck (clock ticks a second), minutes, start
# (minute 0, epoch seconds), keys (the unit's beat keys), beaters ("key=n ..."),
# critical (per log with CRITICAL records: "log unexpected expected first"),
# runlog (run-unit.sh's output), goals (tools/unit-goals.txt: the goals
# run-unit.sh --stats judges too).

function program(name) { sub(/^[a-z]+\//, "", name); return name }

# The programs of the unit; the stand-ins and X servers are shown, not judged.
function of_unit(name) {
  return program(name) ~ /^(Rackd|Loudd|Touchdeck|Barview-left|Barview-right|Codecview|Metaview|Audiocast|Cardd|Cardloud-[1-8]|Cardcast)$/
}

# The goals, in the order of the file: their patterns and "cpu_percent
# rss_MiB streams" (rss 0: not judged; streams: the goal is per stream).
function read_goals(file, line, f, n) {
  while ((getline line < file) > 0) {
    if (line ~ /^[ \t]*(#|$)/) continue
    n = split(line, f, /[ \t]+/)
    if (n < 4) continue
    goal_pattern[++goals_read] = "^(" f[1] ")$"
    goal_figures[goals_read] = f[2] " " f[3] " " f[4]
  }
  close(file)
}

# The goal of a program: "cpu_percent rss_MiB streams", or "" without one.
function goal(name, p, i) {
  p = program(name)
  for (i = 1; i <= goals_read; i++)
    if (p ~ goal_pattern[i]) return goal_figures[i]
  return ""
}

function cpu(name, m) {
  if (!((name, m) in pid) || !((name, m - 1) in pid) || pid[name, m] != pid[name, m - 1] || t[m] <= t[m - 1])
    return -1
  return (ticks[name, m] - ticks[name, m - 1]) / tck / (t[m] - t[m - 1]) * 100
}

# Mean resident memory (kB) over n minutes from m, when one process held
# them all; -1 otherwise.
function mean_rss(name, m, n, i, sum) {
  for (i = m; i < m + n; i++) {
    if (!((name, i) in pid) || pid[name, i] != pid[name, m]) return -1
    sum += rss[name, i]
  }
  return sum / n
}

function mib(kb) { return kb / 1024 }

BEGIN {
  last = 0
  goals_read = 0
  if (goals != "") read_goals(goals)
  if (goals_read == 0) {
    print "soak-table.awk: no goals read from \"" goals "\"" > "/dev/stderr"
    no_goals = 1
    exit 2
  }
}

FILENAME != ARGV[1] && $2 == "beat" && $1 >= start {
  k = $3; t_beat = $1 + 0
  total[k]++
  if (k in prev && t_beat - prev[k] > gap[k]) gap[k] = t_beat - prev[k]
  prev[k] = t_beat
  per10[k, int((t_beat - start) / 10)]++
  if (t_beat > t_last) t_last = t_beat
  next
}
$1 == "P" {
  pid[$4, $2] = $5; ticks[$4, $2] = $6; rss[$4, $2] = $7; t[$2] = $3; seen[$4] = 1
  if ($2 + 0 > last) last = $2 + 0
}

END {
  if (no_goals) exit 2
  n = split(beaters, pairs, " ")
  for (i = 1; i <= n; i++) { split(pairs[i], kv, "="); per_key[kv[1]] = kv[2] }
  names = 0
  for (name in seen) list[++names] = name
  # Sorted by board, then name (insertion sort: a few dozen names).
  for (i = 2; i <= names; i++) {
    v = list[i]
    for (j = i - 1; j >= 1 && list[j] > v; j--) list[j + 1] = list[j]
    list[j + 1] = v
  }
  base = minutes > 10 ? 10 : 1
  window = last - base >= 5 ? 3 : 1
  failures = 0

  printf "Soak of the unit: %d of %d minutes sampled%s\n\n", last, minutes, (final == "final" ? "" : " (running)")
  printf "Summary (CPU: %% of one core, mean and highest minute from minute %d; resident memory: MiB,\n", base
  printf "mean of %d sample(s) at minute %d and at the end; growth judged for the unit's programs)\n", window, base
  printf "%-24s %7s %7s %9s %9s %9s %9s  %-22s %s\n", "program", "cpu", "cpu max", "rss@" base, "rss end",
    "growth kB", "limit kB", "memory", "goal (cpu %, MiB)"
  for (i = 1; i <= names; i++) {
    name = list[i]
    sum = 0; count = 0; high = 0
    for (m = base + (base == 1 ? 0 : 1); m <= last; m++) {
      c = cpu(name, m)
      if (c < 0) continue
      sum += c; count++
      if (c > high) high = c
    }
    mean = count > 0 ? sum / count : -1
    from = mean_rss(name, base, window)
    to = mean_rss(name, last - window + 1, window)
    restarted = 0
    for (m = base; m <= last; m++)
      if (!((name, m) in pid) || pid[name, m] != pid[name, base]) restarted = 1
    verdict = "not judged (stand-in)"
    limit = -1
    # Whether every program ran to the end is run-unit.sh's verdict, which
    # knows Cardcast ends by design while it finds no valid signal.
    if (!((name, last) in pid)) {
      verdict = "absent at the end"
    } else if (of_unit(name) && (restarted || from < 0 || to < 0)) {
      verdict = "restarted: not judged"
    } else if (of_unit(name)) {
      limit = 1024 + 0.02 * from
      verdict = to - from <= limit ? "no growth" : "GREW"
      if (to - from > limit) {
        failures++
        why[failures] = sprintf("%s grew by %d kB after minute %d (limit %d kB)", name, to - from, base, limit)
      }
    }
    g = goal(name); goaltext = ""
    if (g != "" && mean >= 0) {
      split(g, gv, " ")
      if (gv[3] > 1)
        goaltext = sprintf("< %s%% a stream (%.2f for each of %d): %s", gv[1], mean / gv[3], gv[3],
                           mean / gv[3] < gv[1] ? "met" : "NOT met")
      else
        goaltext = "< " gv[1] "%" (gv[3] == 1 ? " a stream" : "") ": " (mean < gv[1] ? "met" : "NOT met")
      if (gv[2] > 0) goaltext = goaltext ", < " gv[2] " MiB: " (to >= 0 && to < gv[2] * 1024 ? "met" : "NOT met")
      # A goal printed is a goal judged.
      if (goaltext ~ /NOT met/) {
        failures++
        why[failures] = sprintf("%s past its goal: %.2f %% of a core on average, %s MiB at the end (%s)", name, mean,
                                (to >= 0 ? sprintf("%.2f", mib(to)) : "-"), goaltext)
      }
    }
    printf "%-24s %7s %7s %9s %9s %9s %9s  %-22s %s\n", name,
      (mean >= 0 ? sprintf("%.2f", mean) : "-"), (count > 0 ? sprintf("%.2f", high) : "-"),
      (from >= 0 ? sprintf("%.2f", mib(from)) : "-"), (to >= 0 ? sprintf("%.2f", mib(to)) : "-"),
      (from >= 0 && to >= 0 ? sprintf("%d", to - from) : "-"), (limit >= 0 ? sprintf("%d", limit) : "-"),
      verdict, goaltext
  }

  printf "\nHeartbeats after minute 0 (a key of one program: no gap over 2.5 s; of n programs: at least 9n beats\n"
  printf "in every whole 10 s)\n"
  printf "%-14s %9s %9s %12s %s\n", "key", "programs", "beats", "longest gap", "missed"
  nk = split(keys, klist, " ")
  windows = int((t_last - start) / 10) # whole windows only
  for (i = 1; i <= nk; i++) {
    k = klist[i]
    programs = k in per_key ? per_key[k] : 1
    missed = ""
    if (programs == 1 && gap[k] > 2.5) missed = sprintf("a gap of %.1f s", gap[k])
    if (programs > 1) {
      for (w = 0; w < windows; w++)
        if (per10[k, w] < 9 * programs) missed = missed sprintf(" %d beats in s %d-%d;", per10[k, w], w * 10, w * 10 + 10)
    }
    if (total[k] == 0) missed = "no beat at all"
    if (missed != "") { failures++; why[failures] = "missed beats of " k ": " missed }
    printf "%-14s %9d %9d %12s %s\n", k, programs, total[k], (k in gap ? sprintf("%.2f s", gap[k]) : "-"),
      (missed == "" ? "none" : missed)
  }

  if (final == "final") {
    printf "\nVerdict\n"
    late = 0
    n = split(critical, crit, "\n")
    for (i = 1; i <= n; i++) {
      split(crit[i], f, " ")
      if (f[3] > 0) printf "  expected (not judged): %d CRITICAL record(s) in %s\n", f[3], f[1]
      if (f[2] > 0) {
        late++; failures++
        first = crit[i]; sub(/^[^ ]+ [^ ]+ [^ ]+ /, "", first)
        why[failures] = sprintf("%d CRITICAL record(s) not expected in %s, the first: %s", f[2], f[1], first)
      }
    }
    if (late == 0) printf "  no CRITICAL record in any log of the unit but the expected ones\n"
    run_ok = 0
    while ((getline line < runlog) > 0) {
      if (line ~ /^run: OK/) run_ok = 1
      if (line ~ /^run: FAILED/) { failures++; why[failures] = "run-unit.sh: " substr(line, 6) }
    }
    if (status != 0 || !run_ok) { failures++; why[failures] = "run-unit.sh ended with status " status " (see " runlog ")" }
    else printf "  run-unit.sh: every program ran and beat to the end and stopped cleanly\n"
    if (last < minutes) { failures++; why[failures] = "only " last " of " minutes " minutes sampled" }
    for (i = 1; i <= failures; i++) printf "  FAILED: %s\n", why[i]
    printf "Verdict: %s\n", (failures == 0 ? "OK" : "FAILED")
  }

  printf "\nSamples (CPU %% of one core over the minute before; resident memory kB)\n"
  printf "%6s %-24s %8s %7s %9s\n", "minute", "program", "pid", "cpu", "rss kB"
  for (m = 0; m <= last; m++) {
    for (i = 1; i <= names; i++) {
      name = list[i]
      if (!((name, m) in pid)) continue
      c = cpu(name, m)
      printf "%6d %-24s %8d %7s %9d\n", m, name, pid[name, m], (c >= 0 ? sprintf("%.2f", c) : "-"), rss[name, m]
    }
  }
}
