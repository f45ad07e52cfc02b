# A FastCGI process gives back what a large request took: after signing a
# 20 MB envelope its resident memory, taken when it has read the next
# request, is within 16 MB of what it was before.
source "$QUELVO_SOURCE_DIR/tests/e2e/lib.sh"
certs="$QUELVO_SOURCE_DIR/tests/fixtures/certs"
E2E_MODE=fastcgi
E2E_FASTCGI_PROCESSES=1
e2e_start
printf 'FILENAME=%s\r\nPASSWORD=quelvo-test\r\n' "$certs/signer.p12" >"$E2E_CONFIG_DIR/Firma.cfg"
"$QUELVO_SOURCE_DIR/bench/make-envelope.sh" 20000000 >"$E2E_WORK_DIR/envelope.xml"

process=$(e2e_fastcgi_pids)
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$process/status"; }
sign() {  # DOC: the HTTP status of signing it
  curl -s --max-time 300 -o "$E2E_WORK_DIR/signed" -w '%{http_code}' -H 'Content-Type: application/xml' \
    --data-binary "@$1" "$E2E_URL/Firmar"
}
# The answer comes before the process has tidied up; a small request after
# it is read only once that is done.
settle() { curl -s --max-time 30 -o /dev/null "$E2E_URL/GetData"; }

sign "$QUELVO_SOURCE_DIR/examples/cfe.xml" >/dev/null
settle
idle=$(rss_kb)
large=()
for round in 1 2; do
  large+=("$(sign "$E2E_WORK_DIR/envelope.xml")")
  settle
  after[round]=$(rss_kb)
done
echo "resident memory: ${idle} kB idle, ${after[1]} and ${after[2]} kB after each 20 MB envelope"

e2e_expect "both envelopes were signed" "200 200" "${large[*]}"
for round in 1 2; do
  e2e_expect "within 16 MB of the idle size after envelope $round" "within" \
    "$([ "${after[round]}" -le $((idle + 16384)) ] && echo within || echo "$((after[round] - idle)) kB above")"
done
e2e_expect "one process served them all" "$process" "$(e2e_fastcgi_pids)"

e2e_finish
