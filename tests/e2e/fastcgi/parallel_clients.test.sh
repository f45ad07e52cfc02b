# 100 clients sign at once for a few seconds through two FastCGI processes
# while SetData keeps switching between two signers: every request gets a
# signed document, none is lost, and Firma.cfg is always one whole
# configuration.
source "$QUELVO_SOURCE_DIR/tests/e2e/lib.sh"
certs="$QUELVO_SOURCE_DIR/tests/fixtures/certs"
E2E_MODE=fastcgi
e2e_start
openssl pkcs12 -export -in "$certs/persona.pem" -inkey "$certs/persona.key" \
  -passout pass:otra-clave -out "$E2E_WORK_DIR/persona.p12"
config_a="FILENAME=$certs/signer.p12"$'\r\n'"PASSWORD=quelvo-test"$'\r\n'
config_b="FILENAME=$E2E_WORK_DIR/persona.p12"$'\r\n'"PASSWORD=otra-clave"$'\r\n'
printf '%s' "$config_a" >"$E2E_CONFIG_DIR/Firma.cfg"

cat >"$E2E_WORK_DIR/sign.lua" <<LUA
local file = io.open("$QUELVO_SOURCE_DIR/examples/cfe.xml", "rb")
local document = file:read("*a")
file:close()
wrk.method = "POST"
wrk.headers["Content-Type"] = "multipart/form-data; boundary=XyZ"
wrk.body = "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"cfe.xml\"\r\n\r\n"
  .. document .. "\r\n--XyZ--\r\n"

local threads = {}
function setup(thread) table.insert(threads, thread) end
function init(args) signed = 0; other = 0 end
function response(status, headers, body)
  if status == 200 and body:find("<SignatureValue>", 1, true) then signed = signed + 1 else other = other + 1 end
end
function done(summary, latency, requests)
  local s, o = 0, 0
  for _, thread in ipairs(threads) do s = s + thread:get("signed"); o = o + thread:get("other") end
  local e = summary.errors
  io.write(string.format("signed=%d other=%d errors=%d\n", s, o,
    e.connect + e.read + e.write + e.status + e.timeout))
end
LUA

# SetData alternates between the two signers until the clients are done.
(
  while [ ! -e "$E2E_WORK_DIR/clients-done" ]; do
    curl -s --max-time 30 --data-urlencode "filename=$E2E_WORK_DIR/persona.p12" --data password=otra-clave \
      "$E2E_URL/setdata"
    curl -s --max-time 30 --data-urlencode "filename=$certs/signer.p12" --data password=quelvo-test \
      "$E2E_URL/setdata"
    cmp -s <(printf '%s' "$config_a") "$E2E_CONFIG_DIR/Firma.cfg" ||
      cmp -s <(printf '%s' "$config_b") "$E2E_CONFIG_DIR/Firma.cfg" || echo torn >>"$E2E_WORK_DIR/torn"
  done
) &
writer=$!
wrk -t2 -c100 -d4s --timeout 60s -s "$E2E_WORK_DIR/sign.lua" "$E2E_URL/Firmar" >"$E2E_WORK_DIR/wrk.out"
touch "$E2E_WORK_DIR/clients-done"
wait "$writer"

result=$(grep '^signed=' "$E2E_WORK_DIR/wrk.out")
e2e_expect "every request got a signed document" "other=0 errors=0" "${result#* }"
e2e_expect "requests were answered" "yes" "$([ "${result%% *}" != signed=0 ] && echo yes)"
e2e_expect "Firma.cfg was never seen torn" "" "$(cat "$E2E_WORK_DIR/torn" 2>/dev/null)"

e2e_finish
