# Hostile requests get through the web server exactly the answer the program
# gives them when run directly as CGI, and leave it serving: in FastCGI mode
# the one process answers a good signing request afterwards and is still the
# same process.
source "$QUELVO_SOURCE_DIR/tests/e2e/lib.sh"
certs="$QUELVO_SOURCE_DIR/tests/fixtures/certs"
E2E_FASTCGI_PROCESSES=1
e2e_start
printf 'FILENAME=%s\r\nPASSWORD=quelvo-test\r\n' "$certs/signer.p12" >"$E2E_CONFIG_DIR/Firma.cfg"
processes_before=$(e2e_fastcgi_pids)
cases=$E2E_WORK_DIR/cases
mkdir -p "$cases"

# The answer body of the program run directly as CGI with this body.
direct_answer() {
  local body=$1 type=$2
  env -i QUELVO_CONFIG_DIR="$E2E_CONFIG_DIR" QUELVO_ANSI_CODEPAGE="${QUELVO_ANSI_CODEPAGE:-windows-1252}" \
    REQUEST_METHOD=POST SERVER_PROTOCOL=HTTP/1.1 PATH_INFO=/Firmar CONTENT_TYPE="$type" \
    CONTENT_LENGTH="$(stat -c %s "$body")" "$QUELVO_BINARY_DIR/quelvo" <"$body" |
    python3 -c 'import sys; d = sys.stdin.buffer.read(); sys.stdout.buffer.write(d[d.index(b"\r\n\r\n") + 4:])'
}

# served_matches_direct NAME CONTENT_TYPE BODY_FILE
served_matches_direct() {
  local name=$1 type=$2 body=$3
  curl -s --max-time 60 -H "Content-Type: $type" --data-binary "@$body" "$E2E_URL/Firmar" >"$body.served"
  direct_answer "$body" "$type" >"$body.direct"
  e2e_expect "$name: the served answer is the program's own" "same" \
    "$(cmp -s "$body.served" "$body.direct" && echo same || { head -c 200 "$body.served"; echo; })"
}

multipart='multipart/form-data; boundary=XyZ'
printf -- '--XyZ\r\nContent-Disposition: form-data; name="file"; filename="a.xml"\r\n\r\n<a>unterminated' \
  >"$cases/truncated-multipart"
served_matches_direct "a multipart body without its closing delimiter" "$multipart" "$cases/truncated-multipart"
printf -- '--XyZ\r\nContent-Disposition: form-data; name="file"; filename="a.xml"\r\n\r\n<a>x</a>\r\n--XyZ--\r\n' \
  >"$cases/no-boundary"
served_matches_direct "a multipart body whose type names no boundary" "multipart/form-data" "$cases/no-boundary"
printf -- '--XyZ\r\nContent-Disposition: form-data; name="file"; filename="a.xml"\r\n\r\n<a><b></a>\r\n--XyZ--\r\n' \
  >"$cases/not-xml"
served_matches_direct "a document that does not parse" "$multipart" "$cases/not-xml"
{
  printf -- '--XyZ\r\nContent-Disposition: form-data; name="file"; filename="bomb.xml"\r\n\r\n'
  printf '<?xml version="1.0"?>\n<!DOCTYPE b [\n<!ENTITY e0 "laughing">\n'
  for i in $(seq 1 12); do printf '<!ENTITY e%d "&e%d;&e%d;&e%d;&e%d;&e%d;&e%d;&e%d;&e%d;&e%d;&e%d;">\n' \
    "$i" $((i - 1)) $((i - 1)) $((i - 1)) $((i - 1)) $((i - 1)) $((i - 1)) $((i - 1)) $((i - 1)) $((i - 1)) $((i - 1)); done
  printf ']>\n<b>&e12;</b>\r\n--XyZ--\r\n'
} >"$cases/entity-bomb"
served_matches_direct "an entity bomb" "$multipart" "$cases/entity-bomb"
printf 'filename=%%<>' >"$cases/bad-escape"
served_matches_direct "a malformed escape in a plain body" "application/x-www-form-urlencoded" "$cases/bad-escape"
# 4 MB of base64 whose text is no document.
head -c 3000000 /dev/zero | tr '\0' 'A' | base64 -w0 >"$cases/huge"
served_matches_direct "a huge body" "application/x-www-form-urlencoded" "$cases/huge"

cfe="$QUELVO_SOURCE_DIR/examples/cfe.xml"
e2e_request -F "file=@$cfe" "$E2E_URL/Firmar" >"$E2E_WORK_DIR/good"
e2e_expect "a good document is signed afterwards" "200 signed" \
  "$(head -c 4 "$E2E_WORK_DIR/good")$(grep -q '<SignatureValue>' "$E2E_WORK_DIR/good" && echo signed)"
if [ "$E2E_MODE" = fastcgi ]; then
  e2e_expect "by the same process, which never stopped" "$processes_before" "$(e2e_fastcgi_pids)"
fi

e2e_finish
