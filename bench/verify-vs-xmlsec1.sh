#!/usr/bin/env bash
# Signature verification: `quelvo-tool verify` against `xmlsec1 --verify` on
# the same signed documents (the small example CFE and a generated 6 MB
# submission envelope, both signed by quelvo-tool sign), both trusting the
# test CA; whole processes, alternating runs. Prints per document the median
# time ratio (wall and CPU) and the peak memory of each (GNU time).
# Target: ratio at most 0.5 on both documents.
#   bench/verify-vs-xmlsec1.sh [BUILD_DIR]      RUNS=9 to change the run count
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-9}
tool=$build/quelvo-tool
certs=tests/fixtures/certs
[ -x "$tool" ] || { echo "build $tool first" >&2; exit 1; }
command -v xmlsec1 >/dev/null || { echo "xmlsec1 missing (xmlsec1)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time missing (package time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash bench/make-envelope.sh 6000000 >"$work/envelope.xml"
cp examples/cfe.xml "$work/small.xml"

# Runs one command under GNU time; prints "wall-ns cpu-seconds peak-KiB".
measure() {
  local start end user sys rss
  start=$(date +%s%N)
  /usr/bin/time -f "%U %S %M" -o "$work/usage" "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  read -r user sys rss <"$work/usage"
  echo "$((end - start)) $(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }') $rss"
}

compare() {
  local label=$1 doc=$2 signed=$work/signed-$1.xml
  "$tool" sign --pfx "$certs/signer.p12" --password quelvo-test --form stream "$doc" >"$signed"
  # Both must accept the document before they are timed.
  "$tool" verify --trusted-pem "$certs/ca.pem" "$signed" >/dev/null || { echo "quelvo-tool rejects $label" >&2; exit 1; }
  xmlsec1 --verify --trusted-pem "$certs/ca.pem" "$signed" >/dev/null 2>&1 || { echo "xmlsec1 rejects $label" >&2; exit 1; }
  : >"$work/results"
  for _ in $(seq "$runs"); do
    read -r qt qc qm < <(measure "$tool" verify --trusted-pem "$certs/ca.pem" "$signed")
    read -r xt xc xm < <(measure xmlsec1 --verify --trusted-pem "$certs/ca.pem" "$signed")
    echo "$qt $xt $qm $xm $qc $xc" >>"$work/results"
  done
  awk -v label="$label" -v size="$(stat -c %s "$signed")" '
    { q[NR] = $1; x[NR] = $2; r[NR] = $1 / $2; qm[NR] = $3; xm[NR] = $4
      qc[NR] = $5; xc[NR] = $6; rc[NR] = $6 > 0 ? $5 / $6 : 1 }
    function median(a, n,   i, j, t) {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j-1] > a[j]; j--) { t = a[j]; a[j] = a[j-1]; a[j-1] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    END {
      n = NR
      printf "%s: %d bytes, %d runs each, alternating\n", label, size, n
      printf "  quelvo-tool verify: median %.1f ms wall, %.3f s CPU, peak %d KiB\n", median(q, n) / 1e6, median(qc, n), median(qm, n)
      printf "  xmlsec1 --verify:   median %.1f ms wall, %.3f s CPU, peak %d KiB\n", median(x, n) / 1e6, median(xc, n), median(xm, n)
      printf "  time ratio (median of per-run wall ratios): %.3f (target <= 0.5)\n", median(r, n)
      printf "  CPU ratio (median of per-run ratios): %.3f\n", median(rc, n)
      printf "  memory ratio: %.3f\n", median(qm, n) / median(xm, n)
    }' "$work/results"
}

compare "small CFE" "$work/small.xml"
compare "6 MB envelope" "$work/envelope.xml"
