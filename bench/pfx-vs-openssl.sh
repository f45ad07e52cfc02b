#!/usr/bin/env bash
# Side by side: loading a PKCS #12 file as the signing action does (a whole
# `quelvo-tool cert-info --pfx` process: integrity check, decryption of the
# certificates and the key, selection and data extraction) against
# `openssl pkcs12` reading the same file with the same password and writing
# certificates and key, alternating runs. Prints the median times and their
# ratio for the modern (AES, PBKDF2) and the legacy (RC2-40, 3DES) export.
#   bench/pfx-vs-openssl.sh [RUNS]      (build dir: $QUELVO_BINARY_DIR or build)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-21}
tool=${QUELVO_BINARY_DIR:-build}/quelvo-tool
certs=tests/fixtures/certs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'quelvo-test\n' >"$work/pass"

now_ns() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for file in signer.p12 signer-legacy.p12; do
  legacy=()
  [ "$file" = signer-legacy.p12 ] && legacy=(-legacy)
  : >"$work/ours"
  : >"$work/reference"
  for ((i = 0; i < runs; i++)); do
    t0=$(now_ns)
    "$tool" cert-info --pfx "$certs/$file" --password-file "$work/pass" >/dev/null
    t1=$(now_ns)
    openssl pkcs12 "${legacy[@]}" -in "$certs/$file" -passin "file:$work/pass" -noenc -out /dev/null 2>/dev/null
    t2=$(now_ns)
    echo $((t1 - t0)) >>"$work/ours"
    echo $((t2 - t1)) >>"$work/reference"
  done
  ours=$(median <"$work/ours")
  reference=$(median <"$work/reference")
  awk -v f="$file" -v o="$ours" -v r="$reference" 'BEGIN {
    printf "%-18s quelvo-tool %7.2f ms   openssl pkcs12 %7.2f ms   ratio %.2f\n", f, o / 1e6, r / 1e6, o / r }'
done
