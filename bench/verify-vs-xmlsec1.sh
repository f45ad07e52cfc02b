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

source bench/side-by-side.sh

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
  summarize "$work/results" "$label: $(stat -c %s "$signed") bytes" "quelvo-tool verify" "xmlsec1 --verify" " (target <= 0.5)"
}

compare "small CFE" "$work/small.xml"
compare "6 MB envelope" "$work/envelope.xml"
