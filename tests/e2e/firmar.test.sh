# Signing through lighttpd and curl, both request forms; xmlsec1 and the JDK
# accept what comes back (converted from the ANSI code page it is sent in).
source "$QUELVO_SOURCE_DIR/tests/e2e/lib.sh"
source "$QUELVO_SOURCE_DIR/tests/verify/verify-lib.sh"
certs="$QUELVO_SOURCE_DIR/tests/fixtures/certs"
e2e_start
printf 'FILENAME=%s\r\nPASSWORD=quelvo-test\r\n' "$certs/signer.p12" >"$E2E_CONFIG_DIR/Firma.cfg"

cfe="$QUELVO_SOURCE_DIR/examples/cfe.xml"
curl -s --max-time 30 -F "file=@$cfe" "$E2E_URL/Firmar" >"$E2E_WORK_DIR/upload.raw"
# The body form: base64 of the URL-encoded document, "+" sent as %2B.
od -An -v -tx1 "$cfe" | tr -d ' \n' | sed 's/../%&/g' | base64 -w0 | sed 's/+/%2B/g' >"$E2E_WORK_DIR/body"
curl -s --max-time 30 --data-binary "@$E2E_WORK_DIR/body" "$E2E_URL/Firmar" >"$E2E_WORK_DIR/body.raw"

e2e_expect "both request forms give the same signed document" "same" \
  "$(cmp -s "$E2E_WORK_DIR/upload.raw" "$E2E_WORK_DIR/body.raw" && echo same || echo different)"
for form in upload body; do
  iconv -f WINDOWS-1252 -t UTF-8 "$E2E_WORK_DIR/$form.raw" >"$E2E_WORK_DIR/$form.xml"
done
e2e_expect "xmlsec1 and the JDK accept the answers" "verified" \
  "$(verify_signed "$certs/ca.pem" "$E2E_WORK_DIR/upload.xml" "$E2E_WORK_DIR/body.xml" >&2 && echo verified)"
e2e_expect "a document that does not parse gets the 500 page with the reason" \
  "500" "$(printf '<a>' >"$E2E_WORK_DIR/bad.xml"; e2e_request -F "file=@$E2E_WORK_DIR/bad.xml" "$E2E_URL/Firmar" | head -c 3)"

# The document itself as the body: UTF-8 back, verified as the bytes arrive.
curl -s --max-time 30 -D "$E2E_WORK_DIR/direct.head" --data-binary "@$cfe" -H 'Content-Type: application/xml' \
  "$E2E_URL/Firmar" >"$E2E_WORK_DIR/direct.xml"
e2e_expect "the direct form answers UTF-8 XML" "application/xml; charset=utf-8" \
  "$(sed -n 's/^Content-Type: //Ip' "$E2E_WORK_DIR/direct.head" | tr -d '\r')"
e2e_expect "xmlsec1 and the JDK accept the direct answer as received" "verified" \
  "$(verify_signed "$certs/ca.pem" "$E2E_WORK_DIR/direct.xml" >&2 && echo verified)"
e2e_expect "a broken document posted directly gets 400 with the reason and line" "400 yes" \
  "$(answer=$(e2e_request --data-binary "@$E2E_WORK_DIR/bad.xml" -H 'Content-Type: text/xml' "$E2E_URL/Firmar")
     [[ $answer == "400 The following tags were not closed: a."*"Line: "* ]] && echo "400 yes")"

e2e_finish
