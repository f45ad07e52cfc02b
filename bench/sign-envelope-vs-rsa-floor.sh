#!/usr/bin/env bash
# quelvo-tool sign-envelope on a submission envelope of COUNT CFE (default
# 5,000: about 9.9 MB of bench/make-envelope.sh's invoices) against the floor
# of as many RSA-2048 signatures on one core, taken from `openssl speed
# -elapsed rsa2048` right before each signing run (wall-clock time, so that
# both sides meet the same load of a shared machine). Prints the medians, the ratio wall
# time / floor (target <= 0.8 on a 2-core machine) and the peak memory
# against the input size (target <= 4). Also the CPU seconds against the
# floor in CPU seconds (`openssl speed` without -elapsed): on a machine whose
# other sessions keep both cores busy, the scheduler shares the cores by
# session, so the wall ratio then follows this CPU ratio rather than the
# number of cores; on two free cores the wall ratio comes near half of it.
#   bench/sign-envelope-vs-rsa-floor.sh [RUNS] [COUNT]    (default 5 runs, 5000 CFE)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
runs=${1:-5}
count=${2:-5000}
tool=${QUELVO_TOOL:-$root/build/quelvo-tool}
certs=$root/tests/fixtures/certs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$here/side-by-side.sh"

# The generator's cover says CantCFE 0 and another RUT: the count is left
# empty to be filled, and the RUT check is waived. The cut reads the
# generator to its end (an early exit would fail the pipeline).
"$here/make-envelope.sh" $((count * 2000 + 2000)) | sed 's|<CantCFE>0</CantCFE>|<CantCFE/>|' |
  awk -v n="$count" 'done < n { print; if (/<\/CFE>/ && ++done == n) print "</EnvioCFE>" }' >"$work/envelope.xml"
[[ $(grep -c '<CFE ' "$work/envelope.xml") -eq $count ]] || { echo "the envelope does not hold $count CFE" >&2; exit 1; }
bytes=$(stat -c %s "$work/envelope.xml")

for ((i = 1; i <= runs; i++)); do
  # RSA-2048 signatures per second on one core, machine-readable: +F2:n:2048:signs/s:verifies/s
  signs_per_second=$(openssl speed -elapsed -mr -seconds 2 rsa2048 2>/dev/null | awk -F: '/^\+F2:/ { print $4 }')
  read -r wall cpu peak < <(measure "$tool" sign-envelope --pfx "$certs/signer.p12" --password quelvo-test \
    --allow-other-rut "$work/envelope.xml")
  signs_per_cpu_second=$(openssl speed -mr -seconds 2 rsa2048 2>/dev/null | awk -F: '/^\+F2:/ { print $4 }')
  echo "$wall $cpu $peak $signs_per_second $signs_per_cpu_second" >>"$work/runs"
done

awk -v count="$count" -v bytes="$bytes" -v runs="$runs" '
  function median(v, n,   i, j, t) {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j-1] > v[j]; j--) { t = v[j]; v[j] = v[j-1]; v[j-1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  { w[NR] = $1 / 1e9; c[NR] = $2; m[NR] = $3; f[NR] = count / $4; r[NR] = w[NR] / f[NR]
    fc[NR] = count / $5; rc[NR] = c[NR] / fc[NR] }
  END {
    printf "sign-envelope, %d CFE, %d bytes, %d runs, each after its own openssl speed\n", count, bytes, runs
    printf "sign-envelope: median %.3f s wall, %.3f s CPU, peak %d KiB\n", median(w, NR), median(c, NR), median(m, NR)
    printf "floor (%d RSA-2048 signatures, one core): median %.3f s\n", count, median(f, NR)
    printf "time ratio wall / floor (median of per-run ratios): %.3f (target <= 0.8)\n", median(r, NR)
    printf "floor in CPU seconds: median %.3f s; CPU ratio: %.3f\n", median(fc, NR), median(rc, NR)
    printf "peak memory / input: %.2f (target <= 4)\n", median(m, NR) * 1024 / bytes
  }' "$work/runs"
