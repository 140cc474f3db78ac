# soak-unit.sh's table: reads its samples and prints, per process of the
# run, the CPU and resident memory of every minute, a summary beside the
# unit's goals and, with final=final, the verdict (see soak-unit.sh).
#
# Samples: "P minute time board/name pid ticks rss_kB" and
# "B minute time key beats_so_far". Variables: final, status (run-unit.sh's
# exit status), tck (clock ticks a second), minutes, beaters ("key=n ..."),
# critical (per log with CRITICAL records: "log after before first"),
# runlog (run-unit.sh's output).

function program(name) { sub(/^[a-z]+\//, "", name); return name }

# The programs of the unit; the stand-ins and X servers are shown, not judged.
function of_unit(name) {
  return program(name) ~ /^(Rackd|Loudd|Touchdeck|Barview-left|Barview-right|Codecview|Metaview|Audiocast|Cardd|Cardloud-[1-8]|Cardcast)$/
}

# The goal of a program: "cpu_percent rss_MB" (rss 0: none).
function goal(name, p) {
  p = program(name)
  if (p ~ /^(Rackd|Loudd|Cardd|Cardloud-[1-8])$/) return "2 20"
  if (p ~ /^(Touchdeck|Barview-left|Barview-right|Codecview|Metaview)$/) return "10 0"
  if (p ~ /^(Audiocast|Cardcast)$/) return "10 0"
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

function mb(kb) { return kb * 1024 / 1e6 }

BEGIN { last = 0 }

$1 == "P" {
  pid[$4, $2] = $5; ticks[$4, $2] = $6; rss[$4, $2] = $7; t[$2] = $3; seen[$4] = 1
  if ($2 + 0 > last) last = $2 + 0
}
$1 == "B" {
  beats[$4, $2] = $5; t[$2] = $3; key[$4] = 1
  if ($2 + 0 > last) last = $2 + 0
}

END {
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
  printf "Summary (CPU: %% of one core, mean and highest minute from minute %d; resident memory: MB of 10^6 bytes,\n", base
  printf "mean of %d sample(s) at minute %d and at the end; growth judged for the unit's programs)\n", window, base
  printf "%-24s %7s %7s %9s %9s %9s %9s  %-22s %s\n", "program", "cpu", "cpu max", "rss@" base, "rss end",
    "growth kB", "limit kB", "memory", "goal (cpu %, MB)"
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
      goaltext = "< " gv[1] "%: " (mean >= 0 && mean < gv[1] ? "met" : "NOT met")
      if (gv[2] > 0) goaltext = goaltext ", < " gv[2] " MB: " (to >= 0 && mb(to) < gv[2] ? "met" : "NOT met")
    }
    printf "%-24s %7s %7s %9s %9s %9s %9s  %-22s %s\n", name,
      (mean >= 0 ? sprintf("%.2f", mean) : "-"), (count > 0 ? sprintf("%.2f", high) : "-"),
      (from >= 0 ? sprintf("%.2f", mb(from)) : "-"), (to >= 0 ? sprintf("%.2f", mb(to)) : "-"),
      (from >= 0 && to >= 0 ? sprintf("%d", to - from) : "-"), (limit >= 0 ? sprintf("%d", limit) : "-"),
      verdict, goaltext
  }

  printf "\nHeartbeats (beats a minute per key; expected 60 per program beating with the key)\n"
  printf "%-14s %9s %9s %9s %s\n", "key", "programs", "total", "lowest", "minutes with a missed beat"
  for (k in key) klist[++keys] = k
  for (i = 2; i <= keys; i++) {
    v = klist[i]
    for (j = i - 1; j >= 1 && klist[j] > v; j--) klist[j + 1] = klist[j]
    klist[j + 1] = v
  }
  for (i = 1; i <= keys; i++) {
    k = klist[i]
    programs = k in per_key ? per_key[k] : 1
    lowest = -1; missed = ""
    for (m = 1; m <= last; m++) {
      if (!((k, m) in beats) || !((k, m - 1) in beats)) continue
      d = beats[k, m] - beats[k, m - 1]
      rate = d / (t[m] - t[m - 1]) * 60
      if (lowest < 0 || rate < lowest) lowest = rate
      if (d < (t[m] - t[m - 1] - 2) * programs) missed = missed " " m
    }
    if (missed != "") { failures++; why[failures] = "missed beats of " k " in minute(s)" missed }
    if (beats[k, last] == 0) { failures++; why[failures] = "no beat at all from " k }
    printf "%-14s %9d %9d %9s %s\n", k, programs, beats[k, last], (lowest >= 0 ? sprintf("%.1f", lowest) : "-"),
      (missed == "" ? "none" : missed)
  }

  if (final == "final") {
    printf "\nVerdict\n"
    late = 0
    n = split(critical, crit, "\n")
    for (i = 1; i <= n; i++) {
      split(crit[i], f, " ")
      if (f[3] > 0) printf "  at start-up (not judged): %d CRITICAL record(s) in %s\n", f[3], f[1]
      if (f[2] > 0) {
        late++; failures++
        first = crit[i]; sub(/^[^ ]+ [^ ]+ [^ ]+ /, "", first)
        why[failures] = sprintf("%d CRITICAL record(s) in %s after start-up, the first: %s", f[2], f[1], first)
      }
    }
    if (late == 0) printf "  no CRITICAL record in any log of the unit after start-up\n"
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
