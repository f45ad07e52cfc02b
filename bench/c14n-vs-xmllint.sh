#!/usr/bin/env bash
# Load plus canonical save of a generated 6 MB CFE submission envelope:
# `quelvo-tool c14n` against `xmllint --c14n` on the same file, whole
# processes, alternating runs. Prints the median time ratio and the peak
# memory of each (GNU time). Target: ratio at most 0.3, memory no higher.
#   bench/c14n-vs-xmllint.sh [BUILD_DIR]      RUNS=9 to change the run count
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-9}
tool=$build/quelvo-tool
[ -x "$tool" ] || { echo "build $tool first" >&2; exit 1; }
command -v xmllint >/dev/null || { echo "xmllint missing (libxml2-utils)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time missing (package time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
envelope=$work/envelope.xml
bash bench/make-envelope.sh 6000000 > "$envelope"

# Same canonical text first: ours after the byte order mark and declaration.
"$tool" c14n "$envelope" | tail -c +4 | sed '1d' > "$work/ours"
xmllint --c14n "$envelope" > "$work/theirs"
cmp -s "$work/ours" "$work/theirs" || { echo "outputs differ" >&2; exit 1; }

# Runs one command under GNU time; prints "wall-ns cpu-seconds peak-KiB".
# CPU time (user + system) is printed too: on a shared machine the wall
# time of a short run depends on the other load as much as on the program.
measure() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f "%U %S %M" -o "$work/usage" "$@" > /dev/null
  end=$(date +%s%N)
  read -r user sys rss < "$work/usage"
  echo "$((end - start)) $(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }') $rss"
}

: > "$work/results"
for _ in $(seq "$runs"); do
  read -r qt qc qm < <(measure "$tool" c14n "$envelope")
  read -r xt xc xm < <(measure xmllint --c14n "$envelope")
  echo "$qt $xt $qm $xm $qc $xc" >> "$work/results"
done

awk -v size="$(stat -c %s "$envelope")" '
  { q[NR] = $1; x[NR] = $2; r[NR] = $1 / $2; qm[NR] = $3; xm[NR] = $4
    qc[NR] = $5; xc[NR] = $6; rc[NR] = $6 > 0 ? $5 / $6 : 1 }
  function median(a, n,   i, j, t) {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j-1] > a[j]; j--) { t = a[j]; a[j] = a[j-1]; a[j-1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  END {
    n = NR
    printf "envelope: %.1f MB, %d runs each, alternating\n", size / 1e6, n
    printf "quelvo-tool c14n: median %.1f ms wall, %.2f s CPU, peak %d KiB\n", median(q, n) / 1e6, median(qc, n), median(qm, n)
    printf "xmllint --c14n:   median %.1f ms wall, %.2f s CPU, peak %d KiB\n", median(x, n) / 1e6, median(xc, n), median(xm, n)
    printf "time ratio (median of per-run wall ratios): %.3f (target <= 0.3)\n", median(r, n)
    printf "CPU ratio (median of per-run ratios): %.3f\n", median(rc, n)
    printf "memory ratio: %.3f (target <= 1)\n", median(qm, n) / median(xm, n)
  }' "$work/results"
