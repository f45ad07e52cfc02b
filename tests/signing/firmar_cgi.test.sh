#!/usr/bin/env bash
# The signing action through the CGI program, as a web server runs it: both
# request forms give documents that xmlsec1 and the JDK accept, characters
# the ANSI code page lacks come back as references, and bad input gets the
# answers of the action (the 500 page with the parser's reason and line).
set -euo pipefail
source "$QUELVO_SOURCE_DIR/tests/verify/verify-lib.sh"
source "$QUELVO_SOURCE_DIR/tests/signing/documents.sh"

source "$QUELVO_SOURCE_DIR/tests/script-prelude.sh"
write_test_documents "$work/in"

config_for() {  # PKCS12 PASSWORD
  printf 'FILENAME=%s\r\nPASSWORD=%s\r\n' "$1" "$2" >"$work/Firma.cfg"
}

# cgi BODY_FILE CONTENT_TYPE OUT: the answer body in OUT, the status line printed.
cgi() {
  env -i SERVER_PROTOCOL=HTTP/1.1 PATH_INFO=/Firmar REQUEST_METHOD=POST CONTENT_TYPE="$2" \
    CONTENT_LENGTH="$(stat -c %s "$1")" QUELVO_CONFIG_DIR="$work" "$QUELVO_BINARY_DIR/quelvo" <"$1" >"$3.raw"
  head -1 "$3.raw" | tr -d '\r'
  # The body follows the first empty line.
  awk 'BEGIN { RS = "\r\n\r\n" } NR == 1 { next } { printf "%s%s", sep, $0; sep = RS }' "$3.raw" >"$3"
}

upload() {  # DOC OUT
  { printf -- '--BoUnDaRy\r\nContent-Disposition: form-data; name="xml"; filename="doc.xml"\r\nContent-Type: text/xml\r\n\r\n'
    cat "$1"
    printf -- '\r\n--BoUnDaRy\r\nContent-Disposition: form-data; name="second"; filename="b.xml"\r\n\r\n<ignored/>\r\n--BoUnDaRy--\r\n'
  } >"$work/body"
  cgi "$work/body" "multipart/form-data; boundary=BoUnDaRy" "$2"
}

# The body form: base64 of the URL-encoded document, its "+" sent as %2B.
base64_body() {  # DOC OUT
  local encoded
  encoded=$(od -An -v -tx1 "$1" | tr -d ' \n' | sed 's/../%&/g')
  printf '%s' "$encoded" | base64 -w0 | sed 's/+/%2B/g' >"$work/body"
  cgi "$work/body" "application/x-www-form-urlencoded" "$2"
}

config_for "$certs/signer.p12" quelvo-test
answers=()
for doc in "$work"/in/*.xml; do
  name=$(basename "$doc" .xml)
  [[ $name == comments-doctype ]] && continue  # canonical output only; covered by the tool test
  for form in upload base64_body; do
    # The body's URL-decoded bytes must be UTF-8: an ISO-8859-1 document goes as a file.
    [[ $name == latin1 && $form == base64_body ]] && continue
    out="$work/$name.$form"
    status=$($form "$doc" "$out")
    [[ $status == "Status: 200 OK" ]] || { fail "$name ($form): $status: $(head -c 300 "$out")"; continue; }
    # The answer is in the ANSI code page and carries no declaration.
    iconv -f WINDOWS-1252 -t UTF-8 "$out" >"$out.xml"
    answers+=("$out.xml")
  done
  [[ $name == latin1 || $name == beyond-ansi ]] ||
    cmp -s "$work/$name.upload" "$work/$name.base64_body" || fail "$name: the two request forms differ"
done
# The body's text passes through the ANSI code page, which keeps only what it can hold.
grep -qF $'<t attr="?">??????, ? \x80</t>' "$work/beyond-ansi.base64_body" || fail "beyond-ansi body form: $(head -c 200 "$work/beyond-ansi.base64_body")"
status=$(base64_body "$work/in/latin1.xml" "$work/latin1.body")
expect_error() {  # LABEL OUT EXPECTED_STATUS EXPECTED_TEXT STATUS
  [[ $5 == "$3" ]] || fail "$1: status $5"
  grep -qF -- "$4" "$2" || fail "$1: expected '$4' in: $(head -c 400 "$2")"
}
expect_error "latin1 body" "$work/latin1.body" "Status: 500 Internal Server Error" \
  "No mapping for the Unicode character exists in the target multi-byte code page" "$status"
verify_signed "$certs/ca.pem" "${answers[@]}" || failed=1
grep -q '&#1055;&#1088;&#1080;&#1074;&#1077;&#1090;, &#128512; ' "$work/beyond-ansi.upload" || fail "beyond-ansi: no references"
grep -q 'attr="&#1046;"' "$work/beyond-ansi.upload" || fail "beyond-ansi: no reference in the attribute"
upload "$work/in/cfe-default-ns.xml" "$work/again" >/dev/null
cmp -s "$work/again" "$work/cfe-default-ns.upload" || fail "the same request twice gave different bytes"

# Bad input: the status and the start of the message on the 500 page.
printf '' >"$work/empty"
expect_error "empty body" "$work/e1" "Status: 500 Internal Server Error" \
  "XML document must have a top level element." "$(cgi "$work/empty" text/plain "$work/e1")"
printf '!!!!????' >"$work/notb64"
expect_error "not base64" "$work/e2" "Status: 500 Internal Server Error" \
  "Line: 1" "$(cgi "$work/notb64" application/x-www-form-urlencoded "$work/e2")"
printf '<a>\n<b></a>' >"$work/bad.xml"
expect_error "does not parse (upload)" "$work/e3" "Status: 500 Internal Server Error" \
  "End tag &#39;a&#39; does not match the start tag &#39;b&#39;." "$(upload "$work/bad.xml" "$work/e3")"
grep -q 'Line: 2' "$work/e3" || fail "parse error without its line: $(cat "$work/e3")"
expect_error "does not parse (body)" "$work/e4" "Status: 500 Internal Server Error" \
  "Line: 2" "$(base64_body "$work/bad.xml" "$work/e4")"
printf '%s' '<a>100%</a>' | base64 -w0 >"$work/body"
expect_error "stray percent sign" "$work/e5" "Status: 500 Internal Server Error" \
  "Invalid URL encoded character (%&lt;/) at position 7" "$(cgi "$work/body" application/x-www-form-urlencoded "$work/e5")"

# A PKCS #12 whose key is not RSA.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 30 -subj /CN=ec \
  -keyout "$work/ec.key" -out "$work/ec.pem" 2>/dev/null
openssl pkcs12 -export -inkey "$work/ec.key" -in "$work/ec.pem" -out "$work/ec.p12" -passout pass:ec-test
config_for "$work/ec.p12" ec-test
expect_error "EC key" "$work/e6" "Status: 500 Internal Server Error" \
  "RSA key data expected." "$(upload "$work/in/cfe-default-ns.xml" "$work/e6")"

exit $failed
