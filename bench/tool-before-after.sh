#!/usr/bin/env bash
# Side by side: quelvo-tool of two builds (a reference, say main before a
# change, and the build under test), alternating runs, on the document
# paths of a 6 MB submission envelope: `sign` (the whole document is
# digested), `sign-cfe` (the last CFE's subtree), `verify` of the signed
# envelope, and `sign-envelope` of a 600 KB envelope (every CFE on its own).
# Prints, per path, the median of the per-run ratios new/old, and with
# valgrind the ratio of the instructions executed.
#   bench/tool-before-after.sh OLD_BUILD_DIR NEW_BUILD_DIR [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
old=$1 new=$2 runs=${3:-9}
certs=tests/fixtures/certs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source bench/side-by-side.sh

bash bench/make-envelope.sh 6000000 >"$work/envelope.xml"
# The generator's cover says CantCFE 0: left empty, sign-envelope fills it.
bash bench/make-envelope.sh 600000 | sed 's|<CantCFE>0</CantCFE>|<CantCFE/>|' >"$work/small-envelope.xml"
key=(--pfx "$certs/signer.p12" --password quelvo-test)
"$new/quelvo-tool" sign "${key[@]}" "$work/envelope.xml" >"$work/signed.xml"

# compare LABEL ARGS...: quelvo-tool ARGS of both builds, each once a run.
compare() {
  local label=$1 a b
  shift
  : >"$work/pairs"
  for ((i = 0; i < runs; i++)); do
    if ((i % 2)); then
      b=$(measure "$new/quelvo-tool" "$@"); a=$(measure "$old/quelvo-tool" "$@")
    else
      a=$(measure "$old/quelvo-tool" "$@"); b=$(measure "$new/quelvo-tool" "$@")
    fi
    read -r wa ca ma <<<"$a"
    read -r wb cb mb <<<"$b"
    echo "$wb $wa $mb $ma $cb $ca" >>"$work/pairs"
  done
  summarize "$work/pairs" "$label" new old ""
  echo
}

compare "sign, 6 MB (the whole document)" sign "${key[@]}" "$work/envelope.xml"
compare "sign-cfe, 6 MB (the last CFE's subtree)" sign-cfe "${key[@]}" "$work/envelope.xml"
compare "verify, 6 MB" verify --trusted-pem "$certs/ca.pem" "$work/signed.xml"
compare "sign-envelope, 600 KB (each CFE's subtree)" sign-envelope "${key[@]}" --allow-other-rut "$work/small-envelope.xml"

# Instructions, which the other load on the machine does not change:
# callgrind's count for sign and sign-cfe of a 1 MB envelope.
if command -v valgrind >/dev/null; then
  bash bench/make-envelope.sh 1000000 >"$work/envelope-1mb.xml"
  instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1/quelvo-tool" "${@:2}" 2>&1 >/dev/null |
      awk '/Collected/ { print $NF }'
  }
  for command in sign sign-cfe; do
    o=$(instructions "$old" "$command" "${key[@]}" "$work/envelope-1mb.xml")
    n=$(instructions "$new" "$command" "${key[@]}" "$work/envelope-1mb.xml")
    awk -v c="$command" -v o="$o" -v n="$n" \
      'BEGIN { printf "%s, 1 MB: %d instructions new, %d old, ratio %.4f\n", c, n, o, n / o }'
  done
fi
