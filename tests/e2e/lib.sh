# Runs the CGI program under a real lighttpd for end-to-end tests.
#
#   source "$QUELVO_SOURCE_DIR/tests/e2e/lib.sh"
#   e2e_start                 # lighttpd on a free loopback port, stopped on exit
#   curl -s "$E2E_URL/GetData"
#
# e2e_start sets E2E_URL (http://127.0.0.1:PORT/quelvo), E2E_CONFIG_DIR (the
# program's QUELVO_CONFIG_DIR, empty at first) and E2E_WORK_DIR (scratch
# space removed on exit). Extra environment for the program can be given as
# QUELVO_ANSI_CODEPAGE before e2e_start. E2E_MODE=fastcgi serves through
# lighttpd's FastCGI module with E2E_FASTCGI_PROCESSES persistent processes
# (default 2) instead of CGI; the tests expect the same bytes either way.
set -euo pipefail

QUELVO_SOURCE_DIR=${QUELVO_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
QUELVO_BINARY_DIR=${QUELVO_BINARY_DIR:-$QUELVO_SOURCE_DIR/build}

E2E_MODE=${E2E_MODE:-cgi}
E2E_PID=""
E2E_FAILURES=0
E2E_PASSES=0

e2e_stop() {
  if [ -n "$E2E_PID" ]; then
    kill "$E2E_PID" 2>/dev/null || true
    wait "$E2E_PID" 2>/dev/null || true
    E2E_PID=""
  fi
  [ -n "${E2E_WORK_DIR:-}" ] && rm -rf "$E2E_WORK_DIR"
  return 0
}

e2e_start() {
  command -v lighttpd >/dev/null || { echo "lighttpd is not installed" >&2; exit 1; }
  E2E_WORK_DIR=$(mktemp -d "${TMPDIR:-/tmp}/quelvo-e2e-XXXXXX")
  E2E_CONFIG_DIR=$E2E_WORK_DIR/config
  mkdir -p "$E2E_CONFIG_DIR"
  trap e2e_stop EXIT
  local attempt port
  for attempt in $(seq 1 20); do
    port=$((20000 + RANDOM % 40000))
    local mode_args=()
    [ "$E2E_MODE" = fastcgi ] && mode_args=(--fastcgi="${E2E_FASTCGI_PROCESSES:-2}")
    "$QUELVO_SOURCE_DIR/scripts/lighttpd-conf.sh" "${mode_args[@]}" "$port" "$QUELVO_BINARY_DIR/quelvo" \
      "$E2E_CONFIG_DIR" "$E2E_WORK_DIR/server" >"$E2E_WORK_DIR/lighttpd.conf"
    lighttpd -D -f "$E2E_WORK_DIR/lighttpd.conf" 2>>"$E2E_WORK_DIR/lighttpd.stderr" &
    E2E_PID=$!
    # Up to 10 s for the server to answer; a taken port ends it at once.
    local tries
    for tries in $(seq 1 100); do
      if ! kill -0 "$E2E_PID" 2>/dev/null; then
        wait "$E2E_PID" 2>/dev/null || true
        E2E_PID=""
        break
      fi
      # Our own answer, so that another server on the same port is not taken for it.
      if curl -s --max-time 5 "http://127.0.0.1:$port/quelvo/GetData" 2>/dev/null | grep -q '^No existe '; then
        E2E_URL="http://127.0.0.1:$port/quelvo"
        return 0
      fi
      sleep 0.1
    done
    [ -n "$E2E_PID" ] && e2e_kill_server
  done
  echo "lighttpd did not start:" >&2
  cat "$E2E_WORK_DIR/lighttpd.stderr" "$E2E_WORK_DIR/server/error.log" >&2 2>/dev/null || true
  exit 1
}

# The process ids of the program's FastCGI processes, sorted, one a line.
e2e_fastcgi_pids() {
  { pgrep -P "$E2E_PID" || true; } | sort
}

e2e_kill_server() {
  kill "$E2E_PID" 2>/dev/null || true
  wait "$E2E_PID" 2>/dev/null || true
  E2E_PID=""
}

# e2e_expect NAME EXPECTED ACTUAL: compares exactly, reports, counts failures.
e2e_expect() {
  if [ "$2" == "$3" ]; then
    echo "ok: $1"
    E2E_PASSES=$((E2E_PASSES + 1))
  else
    echo "FAIL: $1"
    echo "  expected: $(printf '%q' "$2")"
    echo "  actual:   $(printf '%q' "$3")"
    E2E_FAILURES=$((E2E_FAILURES + 1))
  fi
}

# Status code and body of one request: "CODE BODY".
e2e_request() {
  curl -s --max-time 30 -w '\n%{http_code}' "$@" | {
    local body code
    body=$(cat)
    code=${body##*$'\n'}
    printf '%s %s' "$code" "${body%$'\n'*}"
  }
}

# Ends the test: non-zero when any expectation failed.
e2e_finish() {
  echo "$E2E_PASSES passed, $E2E_FAILURES failed"
  [ "$E2E_FAILURES" -eq 0 ]
}
