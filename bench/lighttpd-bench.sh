# The program under lighttpd for the load benchmarks. Source this file after
# setting `program` (the quelvo binary) and `work` (a scratch directory whose
# config/ holds Firma.cfg, or set server_config to another directory for
# start_server); call bench_cleanup on exit.

bench_servers=()
bench_cleanup() {
  local pid
  for pid in "${bench_servers[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}

# start_server NAME [lighttpd-conf.sh options]: lighttpd on a free port;
# sets URL_<NAME> (http://127.0.0.1:PORT/quelvo) and PID_<NAME>.
start_server() {
  local name=$1 port attempt tries
  shift
  for attempt in $(seq 1 20); do
    port=$((20000 + RANDOM % 40000))
    scripts/lighttpd-conf.sh "$@" "$port" "$program" "${server_config:-$work/config}" "$work/$name" >"$work/$name.conf"
    lighttpd -D -f "$work/$name.conf" 2>>"$work/$name.stderr" &
    local pid=$!
    for tries in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      if curl -s --max-time 5 "http://127.0.0.1:$port/quelvo/GetData" 2>/dev/null | grep -q 'FILENAME\|\.p12'; then
        bench_servers+=("$pid")
        printf -v "URL_$name" '%s' "http://127.0.0.1:$port/quelvo"
        printf -v "PID_$name" '%s' "$pid"
        return 0
      fi
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  echo "lighttpd did not start" >&2
  exit 1
}

# CPU clock ticks (user + system) of the program under lighttpd `pid`: the
# CGI processes it has reaped, plus the FastCGI processes it runs.
program_cpu_ticks() {
  local pid=$1 child total
  total=$(awk '{ print $16 + $17 }' "/proc/$pid/stat")
  for child in $(pgrep -P "$pid" || true); do
    total=$((total + $(awk '{ print $14 + $15 }' "/proc/$child/stat")))
  done
  echo "$total"
}

# The time of one RSA-2048 signature as `openssl speed` makes it, in ms.
rsa2048_sign_ms() {
  openssl speed -seconds 3 rsa2048 2>/dev/null | awk '/^rsa 2048 bits/ { printf "%.4f\n", 1000 / $6 }'
}
