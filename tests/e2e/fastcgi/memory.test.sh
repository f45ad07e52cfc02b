# A FastCGI process keeps nothing of a request: its resident memory after
# 10,000 signing requests is what it was after the first 1,000.
source "$QUELVO_SOURCE_DIR/tests/e2e/lib.sh"
certs="$QUELVO_SOURCE_DIR/tests/fixtures/certs"
E2E_MODE=fastcgi
E2E_FASTCGI_PROCESSES=1
e2e_start
printf 'FILENAME=%s\r\nPASSWORD=quelvo-test\r\n' "$certs/signer.p12" >"$E2E_CONFIG_DIR/Firma.cfg"
{
  printf -- '--XyZ\r\nContent-Disposition: form-data; name="file"; filename="cfe.xml"\r\n\r\n'
  cat "$QUELVO_SOURCE_DIR/examples/cfe.xml"
  printf -- '\r\n--XyZ--\r\n'
} >"$E2E_WORK_DIR/body"

process=$(e2e_fastcgi_pids)
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$process/status"; }
sign() {
  ab -q -n "$1" -c 2 -p "$E2E_WORK_DIR/body" -T 'multipart/form-data; boundary=XyZ' "$E2E_URL/Firmar" |
    awk '/^(Complete|Failed|Non-2xx)/'
}
sign 1000 >"$E2E_WORK_DIR/ab.1"
after_1000=$(rss_kb)
sign 9000 >"$E2E_WORK_DIR/ab.2"
after_10000=$(rss_kb)
echo "resident memory: ${after_1000} kB after 1,000 requests, ${after_10000} kB after 10,000"

e2e_expect "all 10,000 requests were answered" "Complete requests: 1000 Complete requests: 9000 Failed requests: 0 Failed requests: 0" \
  "$(cat "$E2E_WORK_DIR"/ab.* | sort | tr -s ' \n' ' ' | sed 's/ $//')"
# A leak of a few hundred bytes a request would show as megabytes here.
e2e_expect "resident memory stays flat" "flat" \
  "$([ "$after_10000" -le $((after_1000 + 512)) ] && echo flat || echo "grew by $((after_10000 - after_1000)) kB")"
e2e_expect "one process served them all" "$process" "$(e2e_fastcgi_pids)"

e2e_finish
