#!/usr/bin/env bash
# Every figure of the document path in one run, side by side with its
# reference: runs bench/sign-vs-xmlsec1.sh, bench/c14n-vs-xmllint.sh and
# bench/verify-vs-xmlsec1.sh with the same number of runs, keeps their full
# reports in $REPORT_DIR (when set), and ends with one table of the ratios
# against their goals. Ratios are medians of per-run ratios (time) or of
# the peaks (memory); whole processes, alternating runs.
#   bench/document-path.sh [RUNS]      (build dir: $QUELVO_BINARY_DIR or build)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
build=${QUELVO_BINARY_DIR:-build}
out=${REPORT_DIR:-$(mktemp -d)}
mkdir -p "$out"
[ -n "${REPORT_DIR:-}" ] || trap 'rm -rf "$out"' EXIT

QUELVO_BINARY_DIR=$build bash bench/sign-vs-xmlsec1.sh "$runs" | tee "$out/sign.txt"
RUNS=$runs bash bench/c14n-vs-xmllint.sh "$build" | tee "$out/c14n.txt"
RUNS=$runs bash bench/verify-vs-xmlsec1.sh "$build" | tee "$out/verify.txt"

# ratio FILE SECTION KEY: on the first line holding KEY at or after the line
# that starts with SECTION, the first number after the last "ratio".
ratio() {
  awk -v section="$2" -v key="$3" '
    index($0, section) == 1 { on = 1 }
    on && index($0, key) { n = split($0, parts, "ratio"); rest = parts[n]
                           if (match(rest, /[0-9]+(\.[0-9]+)?/)) print substr(rest, RSTART, RLENGTH); exit }' "$1"
}

echo
echo "document path, $runs runs each, side by side in this run"
printf '%-62s %6s %6s %6s\n' figure wall CPU goal
row() { printf '%-62s %6s %6s %6s\n' "$1" "$2" "$3" "$4"; }
row "Firmar, 6 MB envelope, time against xmlsec1 --sign" \
  "$(ratio "$out/sign.txt" "6 MB envelope" elapsed:)" "$(ratio "$out/sign.txt" "6 MB envelope" CPU:)" 0.40
row "Firmar, 6 MB envelope, peak memory against xmlsec1" \
  "$(ratio "$out/sign.txt" "6 MB envelope" "peak memory")" "" 0.50
row "sign-cfe, 6 MB envelope, peak memory against xmlsec1" \
  "$(ratio "$out/sign.txt" "sign-cfe" "peak memory")" "" 0.80
row "quelvo-tool c14n, 6 MB, time against xmllint --c14n" \
  "$(ratio "$out/c14n.txt" "envelope" "time ratio")" "$(ratio "$out/c14n.txt" "envelope" "CPU ratio")" 0.25
row "Firmar, 20,000 CFEs, peak memory against the input size" \
  "$(awk '$1 == 20000 { print $NF }' "$out/sign.txt")" "" 3
row "Firmar, small CFE, one CGI request, time against xmlsec1 --sign" \
  "$(ratio "$out/sign.txt" "small CFE" elapsed:)" "$(ratio "$out/sign.txt" "small CFE" CPU:)" 0.35
row "quelvo-tool verify, 6 MB, time against xmlsec1 --verify" \
  "$(ratio "$out/verify.txt" "6 MB envelope" "time ratio")" "$(ratio "$out/verify.txt" "6 MB envelope" "CPU ratio")" 0.30
