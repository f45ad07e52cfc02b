#!/usr/bin/env bash
# Side by side through lighttpd: the same signing requests (a small CFE as a
# multipart upload, two client connections, `ab`) against the program as CGI
# (a process per request, the PKCS #12 file decrypted every time) and as two
# persistent FastCGI processes (the key loaded once). Prints requests per
# second, median and 99th-percentile latency and the program's CPU time per
# request of each, the throughput ratio, and the CPU time against one
# RSA-2048 signature as `openssl speed` makes it (the floor).
#   bench/fastcgi-vs-cgi.sh [REQUESTS]   (default 2000; build dir: $QUELVO_BINARY_DIR or build)
set -euo pipefail
cd "$(dirname "$0")/.."
requests=${1:-2000}
program=$(cd "${QUELVO_BINARY_DIR:-build}" && pwd)/quelvo
certs=$PWD/tests/fixtures/certs
for tool in lighttpd ab openssl; do
  command -v "$tool" >/dev/null || { echo "$tool is needed (scripts/test installs it)" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/quelvo-bench-XXXXXX")
source bench/lighttpd-bench.sh
trap bench_cleanup EXIT

mkdir -p "$work/config"
printf 'FILENAME=%s\r\nPASSWORD=quelvo-test\r\n' "$certs/signer.p12" >"$work/config/Firma.cfg"
{
  printf -- '--XyZ\r\nContent-Disposition: form-data; name="file"; filename="cfe.xml"\r\n\r\n'
  cat examples/cfe.xml
  printf -- '\r\n--XyZ--\r\n'
} >"$work/body"

# run NAME: REQUESTS signing requests; prints "rps median_ms p99_ms cpu_ms_per_request".
run() {
  local name=$1 url pid before after
  url=URL_$name pid=PID_$name
  url=${!url}/Firmar
  ab -q -n 20 -c 2 -p "$work/body" -T 'multipart/form-data; boundary=XyZ' "$url" >/dev/null  # warm-up
  before=$(program_cpu_ticks "${!pid}")
  ab -q -n "$requests" -c 2 -p "$work/body" -T 'multipart/form-data; boundary=XyZ' "$url" >"$work/$name.ab"
  after=$(program_cpu_ticks "${!pid}")
  if ! grep -q '^Failed requests: *0$' "$work/$name.ab" || grep -q '^Non-2xx' "$work/$name.ab"; then
    echo "$name: some requests failed" >&2
    cat "$work/$name.ab" >&2
    exit 1
  fi
  awk -v ticks=$((after - before)) -v hz="$(getconf CLK_TCK)" -v n="$requests" '
    /^Requests per second:/ { rps = $4 }
    /^  50%/ { median = $2 }
    /^  99%/ { p99 = $2 }
    END { printf "%s %s %s %.3f\n", rps, median, p99, ticks / hz * 1000 / n }' "$work/$name.ab"
}

start_server cgi
start_server fastcgi --fastcgi=2
read -r cgi_rps cgi_median cgi_p99 cgi_cpu < <(run cgi)
read -r fcgi_rps fcgi_median fcgi_p99 fcgi_cpu < <(run fastcgi)
sign_ms=$(rsa2048_sign_ms)

awk -v n="$requests" -v cr="$cgi_rps" -v cm="$cgi_median" -v cp="$cgi_p99" -v cc="$cgi_cpu" \
    -v fr="$fcgi_rps" -v fm="$fcgi_median" -v fp="$fcgi_p99" -v fc="$fcgi_cpu" -v floor="$sign_ms" 'BEGIN {
  printf "%d signing requests of examples/cfe.xml each, 2 connections, through lighttpd\n", n
  printf "%-22s %12s %10s %8s %16s\n", "", "requests/s", "median ms", "p99 ms", "CPU ms/request"
  printf "%-22s %12.1f %10d %8d %16.3f\n", "CGI", cr, cm, cp, cc
  printf "%-22s %12.1f %10d %8d %16.3f\n", "FastCGI (2 processes)", fr, fm, fp, fc
  printf "throughput FastCGI/CGI: %.1f (target at least 10)\n", fr / cr
  printf "RSA-2048 signature (openssl speed): %.3f ms; FastCGI CPU per request: %.1f times that (target at most 3)\n",
    floor, fc / floor
}'
