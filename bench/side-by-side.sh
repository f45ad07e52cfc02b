# Whole-process timing for the side-by-side benchmarks. Source this file;
# set `work` to a scratch directory first.

# measure COMMAND...: runs the command once under GNU time (its output
# dropped) and prints "wall-ns cpu-seconds peak-KiB". CPU time (user +
# system) is printed too: on a shared machine the wall time of a short run
# depends on the other load as much as on the program.
measure() {
  local start end user sys rss
  start=$(date +%s%N)
  /usr/bin/time -f "%U %S %M" -o "$work/usage" "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  read -r user sys rss <"$work/usage"
  echo "$((end - start)) $(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }') $rss"
}

# summarize FILE HEADER NAME_A NAME_B TARGET: FILE holds one line per pair of
# runs, "wall_a wall_b peak_a peak_b cpu_a cpu_b"; prints the medians and the
# median of the per-run ratios A/B.
summarize() {
  awk -v header="$2" -v a="$3" -v b="$4" -v target="$5" '
    { q[NR] = $1; x[NR] = $2; r[NR] = $1 / $2; qm[NR] = $3; xm[NR] = $4
      qc[NR] = $5; xc[NR] = $6; rc[NR] = $6 > 0 ? $5 / $6 : 1 }
    function median(v, n,   i, j, t) {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j-1] > v[j]; j--) { t = v[j]; v[j] = v[j-1]; v[j-1] = t }
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    END {
      n = NR
      w = length(a) > length(b) ? length(a) : length(b)
      printf "%s, %d runs each, alternating\n", header, n
      printf "%-*s median %.1f ms wall, %.3f s CPU, peak %d KiB\n", w + 1, a ":", median(q, n) / 1e6, median(qc, n), median(qm, n)
      printf "%-*s median %.1f ms wall, %.3f s CPU, peak %d KiB\n", w + 1, b ":", median(x, n) / 1e6, median(xc, n), median(xm, n)
      printf "time ratio (median of per-run wall ratios): %.3f%s\n", median(r, n), target
      printf "CPU ratio (median of per-run ratios): %.3f\n", median(rc, n)
      printf "memory ratio: %.3f\n", median(qm, n) / median(xm, n)
    }' "$1"
}
