# The CRITICAL records of the unit's logs, judged against the expected ones
# (tools/expected-critical.txt, given as -v expected=FILE). Prints one line
# per log that has any: "<log> <unexpected> <expected> <first unexpected>",
# the log named from the folder given as -v root=DIR on, colour codes
# removed from the record.

BEGIN {
  while ((getline line < expected) > 0)
    if (line !~ /^#/ && line != "") known[line] = 1
}

FNR == 1 { logs[++nlogs] = FILENAME }

{
  record = $0
  gsub(/\033\[[0-9;]*m/, "", record)
  n = split(record, f, "|")
  if (n < 6 || f[3] != "CRITICAL") next
  text = f[6]
  for (i = 7; i <= n; i++) text = text "|" f[i]
  sub(/^"/, "", text); sub(/"$/, "", text)
  if ((f[2] "|" f[4] "|" text) in known) {
    fine[FILENAME]++
  } else {
    bad[FILENAME]++
    if (!(FILENAME in first)) first[FILENAME] = record
  }
}

END {
  for (i = 1; i <= nlogs; i++) {
    log_ = logs[i]
    if (bad[log_] + fine[log_] == 0) continue
    name = log_
    if (root != "" && index(name, root "/") == 1) name = substr(name, length(root) + 2)
    printf "%s %d %d %s\n", name, bad[log_], fine[log_], first[log_]
  }
}
