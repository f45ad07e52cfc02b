#!/usr/bin/env bash
# POST /cfe of a small CFE through lighttpd to two FastCGI processes, four
# client connections (`ab`), in three set-ups side by side: the default key
# alone, and 100 company keys with the key chosen by the Quelvo-Key header
# or by the document's RUCEmisor. Runs them in alternation ROUNDS times and
# prints per set-up the median requests per second and the program's CPU
# time per request, the CPU time against one RSA-2048 signature of
# `openssl speed` in the same run, and the throughput of each 100-key
# set-up against the one key.
#   bench/routes-cfe.sh [REQUESTS [ROUNDS]]   (default 2000 and 3; build dir: $QUELVO_BINARY_DIR or build)
set -euo pipefail
cd "$(dirname "$0")/.."
requests=${1:-2000}
rounds=${2:-3}
program=$(cd "${QUELVO_BINARY_DIR:-build}" && pwd)/quelvo
certs=$PWD/tests/fixtures/certs
for tool in lighttpd ab openssl; do
  command -v "$tool" >/dev/null || { echo "$tool is needed (scripts/test installs it)" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/quelvo-bench-XXXXXX")
source bench/lighttpd-bench.sh
trap bench_cleanup EXIT

# One key, and 100 company keys beside it: certificates of RUT 2100000001NN
# over the fixture signer's key pair, each in its own PKCS #12 file.
mkdir -p "$work/config" "$work/many/keys"
printf 'FILENAME=%s\r\nPASSWORD=quelvo-test\r\n' "$certs/signer.p12" | tee "$work/config/Firma.cfg" >"$work/many/Firma.cfg"
for i in $(seq -w 0 99); do
  openssl req -x509 -new -key "$certs/signer.key" -days 365 -out "$work/many/k$i.pem" \
    -subj "/C=UY/O=Empresa $i/serialNumber=RUC2100000001$i/CN=Empresa $i" 2>/dev/null
  openssl pkcs12 -export -in "$work/many/k$i.pem" -inkey "$certs/signer.key" -passout "pass:clave-$i" \
    -out "$work/many/k$i.p12"
  printf 'FILENAME=%s\r\nPASSWORD=clave-%s\r\n' "$work/many/k$i.p12" "$i" >"$work/many/keys/k$i.cfg"
done
chmod 600 "$work/many/keys"/*.cfg
cp examples/cfe.xml "$work/cfe.xml"
sed 's|<Emisor>|<Emisor><RUCEmisor>210000000150</RUCEmisor>|' examples/cfe.xml >"$work/cfe-rut.xml"

start_server one --fastcgi=2
server_config=$work/many start_server many --fastcgi=2

# run NAME SERVER DOCUMENT [HEADER]: prints "rps cpu_ms_per_request".
run() {
  local name=$1 url=URL_$2 pid=PID_$2 document=$3 before after
  local args=(-q -c 4 -p "$document" -T application/xml)
  [ -n "${4:-}" ] && args+=(-H "$4")
  ab "${args[@]}" -n 40 "${!url}/cfe" >/dev/null  # warm-up: every key loaded once
  before=$(program_cpu_ticks "${!pid}")
  ab "${args[@]}" -n "$requests" "${!url}/cfe" >"$work/$name.ab"
  after=$(program_cpu_ticks "${!pid}")
  if ! grep -q '^Failed requests: *0$' "$work/$name.ab" || grep -q '^Non-2xx' "$work/$name.ab"; then
    echo "$name: some requests failed" >&2
    cat "$work/$name.ab" >&2
    exit 1
  fi
  awk -v ticks=$((after - before)) -v hz="$(getconf CLK_TCK)" -v n="$requests" '
    /^Requests per second:/ { rps = $4 }
    END { printf "%s %.4f\n", rps, ticks / hz * 1000 / n }' "$work/$name.ab"
}

: >"$work/results"
for round in $(seq 1 "$rounds"); do
  echo "one $(run one one "$work/cfe.xml")" >>"$work/results"
  echo "header $(run header many "$work/cfe.xml" 'Quelvo-Key: k50')" >>"$work/results"
  echo "rut $(run rut many "$work/cfe-rut.xml")" >>"$work/results"
done
sign_ms=$(rsa2048_sign_ms)

awk -v n="$requests" -v rounds="$rounds" -v floor="$sign_ms" '
  function median(v, k,   i, j, t) {
    for (i = 2; i <= k; i++) for (j = i; j > 1 && v[j-1] > v[j]; j--) { t = v[j]; v[j] = v[j-1]; v[j-1] = t }
    return k % 2 ? v[(k + 1) / 2] : (v[k / 2] + v[k / 2 + 1]) / 2
  }
  { c[$1]++; rps[$1, c[$1]] = $2; cpu[$1, c[$1]] = $3 }
  END {
    printf "POST /cfe of examples/cfe.xml, %d requests a run, 4 connections, FastCGI (2 processes) under lighttpd, median of %d rounds\n", n, rounds
    printf "%-34s %12s %16s %14s\n", "", "requests/s", "CPU ms/request", "x RSA-2048"
    split("one header rut", names, " ")
    label["one"] = "default key alone"
    label["header"] = "100 keys, chosen by Quelvo-Key"
    label["rut"] = "100 keys, chosen by RUCEmisor"
    for (k = 1; k <= 3; k++) {
      name = names[k]
      for (i = 1; i <= c[name]; i++) { r[i] = rps[name, i]; u[i] = cpu[name, i] }
      mr[name] = median(r, c[name]); mc[name] = median(u, c[name])
      printf "%-34s %12.1f %16.3f %14.2f\n", label[name], mr[name], mc[name], mc[name] / floor
    }
    printf "RSA-2048 signature (openssl speed, same run): %.3f ms\n", floor
    printf "throughput against the one key: by header %.3f, by RUCEmisor %.3f\n", mr["header"] / mr["one"], mr["rut"] / mr["one"]
  }' "$work/results"
