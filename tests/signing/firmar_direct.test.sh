#!/usr/bin/env bash
# The signing action with the document itself as the body (an XML media
# type): answered in UTF-8 that xmlsec1 and the JDK verify as the bytes
# arrive, whatever encoding the document came in; errors as plain text with
# 400 for the client's document and 500 for the server's configuration.
set -euo pipefail
source "$QUELVO_SOURCE_DIR/tests/verify/verify-lib.sh"
source "$QUELVO_SOURCE_DIR/tests/signing/documents.sh"

source "$QUELVO_SOURCE_DIR/tests/script-prelude.sh"
write_test_documents "$work/in"

# post BODY_FILE CONTENT_TYPE OUT: the header block in OUT.head, the body in OUT.
post() {
  env -i SERVER_PROTOCOL=HTTP/1.1 PATH_INFO=/Firmar REQUEST_METHOD=POST CONTENT_TYPE="$2" \
    CONTENT_LENGTH="$(stat -c %s "$1")" QUELVO_CONFIG_DIR="$work" "$QUELVO_BINARY_DIR/quelvo" <"$1" >"$3.raw"
  awk 'BEGIN { RS = "\r\n\r\n" } NR == 1 { print > "/dev/stderr"; next } { printf "%s%s", sep, $0; sep = RS }' \
    "$3.raw" >"$3" 2>"$3.head"
}

# expect_head OUT STATUS CONTENT_TYPE: the exact header block before the body.
expect_head() {
  local expected
  expected=$(printf 'Status: %s\r\nContent-Type: %s\r\nContent-Security-Policy: sandbox\r\nX-Content-Type-Options: nosniff\r\nContent-Length: %s\r\nContent:' \
    "$2" "$3" "$(stat -c %s "$1")")
  [[ $(cat "$1.head") == "$expected" ]] || fail "$1: header block $(od -c "$1.head" | head -5)"
}

printf '' >"$work/empty"
post "$work/empty" application/xml "$work/no-config"
expect_head "$work/no-config" "500 Internal Server Error" "text/plain; charset=utf-8"
grep -qF "No se pudo cargar Config desde $work/firma.cfg" "$work/no-config" || fail "no config: $(cat "$work/no-config")"

printf 'FILENAME=%s\r\nPASSWORD=quelvo-test\r\n' "$certs/signer.p12" >"$work/Firma.cfg"

# Varied encodings: declared, undeclared, by byte-order mark, by charset parameter.
printf '<doc>Año €, Ж 😀 <![CDATA[ñ]]></doc>' >"$work/in/undeclared-utf8.xml"
{ printf '\xFF\xFE'; iconv -f UTF-8 -t UTF-16LE "$work/in/cfe-default-ns.xml"; } >"$work/in/utf16-bom.xml"
printf '<doc>Jos\xe9 \x80</doc>' >"$work/in/charset-param.xml"
answers=()
for doc in "$work"/in/*.xml; do
  name=$(basename "$doc" .xml)
  [[ $name == comments-doctype ]] && continue  # canonical output only; covered by the tool test
  type="application/xml"
  case $name in
    cfe-default-ns) type="text/xml; charset=utf-8" ;;
    envelope-crlf) type="application/soap+xml" ;;
    charset-param) type="application/xml; charset=windows-1252" ;;
  esac
  post "$doc" "$type" "$work/$name.out"
  expect_head "$work/$name.out" "200 OK" "application/xml; charset=utf-8"
  answers+=("$work/$name.out")
done
verify_signed "$certs/ca.pem" "${answers[@]}" || failed=1
grep -qF 'Año €, Ж 😀' "$work/undeclared-utf8.out" || fail "characters not carried as they came: $(head -c 300 "$work/undeclared-utf8.out")"
grep -qF 'José €' "$work/charset-param.out" || fail "charset parameter not used: $(head -c 300 "$work/charset-param.out")"
grep -qF 'Compañía Ñandú' "$work/utf16-bom.out" || fail "UTF-16 document: $(head -c 300 "$work/utf16-bom.out")"

# The client's document at fault: 400 with the parser's reason and line.
printf '<a>\n<b></a>' >"$work/bad.xml"
post "$work/bad.xml" application/xml "$work/bad"
expect_head "$work/bad" "400 Bad Request" "text/plain; charset=utf-8"
grep -qF "End tag 'a' does not match the start tag 'b'." "$work/bad" || fail "bad: $(cat "$work/bad")"
grep -qF "Line: 2" "$work/bad" || fail "bad: no line: $(cat "$work/bad")"
post "$work/empty" "application/xml" "$work/empty-answer"
expect_head "$work/empty-answer" "400 Bad Request" "text/plain; charset=utf-8"
post "$work/in/cfe-default-ns.xml" "application/xml; charset=klingon" "$work/bad-charset"
expect_head "$work/bad-charset" "400 Bad Request" "text/plain; charset=utf-8"

# The server's configuration at fault: 500 with the report, no secret in it.
printf 'FILENAME=%s\r\nPASSWORD=wrong-secret\r\n' "$certs/signer.p12" >"$work/Firma.cfg"
post "$work/in/cfe-default-ns.xml" application/xml "$work/wrong-password"
expect_head "$work/wrong-password" "500 Internal Server Error" "text/plain; charset=utf-8"
[[ $(cat "$work/wrong-password") == "No se pudo cargar PFX" ]] || fail "wrong password: $(cat "$work/wrong-password")"

exit $failed
