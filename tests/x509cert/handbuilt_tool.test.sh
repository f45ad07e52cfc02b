# quelvo-tool signed-info, digest, issuer-info and cert-from-signature:
# digests checked against openssl over the exact bytes, the certificate taken
# out of the tool's own signature, and the answers to bad input.
set -euo pipefail
source "$QUELVO_SOURCE_DIR/tests/script-prelude.sh"
expect_exit() {  # LABEL STATUS COMMAND...
  local label=$1 want=$2 got=0
  shift 2
  "$@" >"$work/out" 2>"$work/err" || got=$?
  expect_eq "$label exit" "$got" "$want"
  [ "$want" != 2 ] || [ -s "$work/err" ] || fail "$label: no message on stderr"
}
# Digests of a text's UTF-16LE bytes, and of raw bytes.
utf16_digest() { printf '%s' "$2" | iconv -f UTF-8 -t UTF-16LE | openssl dgst "-$1" -binary | base64; }

# digest: each routine over the file's text.
printf 'abc' >"$work/abc"
expect_eq sha1enc "$("$tool" digest --sha1enc "$work/abc")" "$(utf16_digest sha1 abc)"
expect_eq md5enc "$("$tool" digest --md5enc "$work/abc")" "$(utf16_digest md5 abc)"
printf 'año' >"$work/nye"
expect_eq md5 "$("$tool" digest --md5 "$work/nye")" "$(printf 'a?o' | openssl dgst -md5 -r | cut -d' ' -f1)"
printf 'a\xF1\x80' >"$work/ansi"  # "añ€" in the ANSI code page
expect_eq sha1-body "$(QUELVO_ANSI_CODEPAGE=windows-1252 "$tool" digest --sha1-body "$work/ansi")" \
  "$(utf16_digest sha1 'añ€')"
printf '<r b="2" a="1">\n  <e></e>\n</r>\n' >"$work/node.xml"
expect_eq hash-node "$("$tool" digest --hash-node "$work/node.xml")" "$(utf16_digest sha1 '<r a="1" b="2"><e/></r>')"

# signed-info: the digest over the folded text, the text with the signature.
printf '<?xml version="1.0" encoding="UTF-8"?>\n<r>\n <n>Árbol &amp; co</n>\n</r>\n' >"$work/doc.xml"
"$tool" signed-info --url '#r' "$work/doc.xml" >"$work/signed-info" || fail "signed-info exit $?"
digest=$(utf16_digest sha1 '<r><n>Arbol &amp; co</n></r>')
grep -q "^<r><n>Árbol & co</n><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>.*<Reference URI=\"#r\">.*<DigestValue>$digest</DigestValue></Reference></SignedInfo></Signature></r>\$" \
  "$work/signed-info" || fail "signed-info: $(cat "$work/signed-info")"
"$tool" signed-info --dae "$work/doc.xml" >"$work/dae" || fail "signed-info --dae exit $?"
digest=$(utf16_digest sha1 "$(printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<r><n>Árbol &amp; co</n></r>')")
grep -q "<Reference URI=\"\"><Transforms><Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/></Transforms><DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue>$digest</DigestValue>" \
  "$work/dae" || fail "signed-info --dae: $(cat "$work/dae")"

# issuer-info: issuer name and serial number of the certificate in the file.
"$tool" issuer-info --pfx "$certs/signer.p12" --password quelvo-test >"$work/issuer" || fail "issuer-info exit $?"
serial=$(openssl x509 -in "$certs/signer-cert.pem" -noout -serial | cut -d= -f2)
expect_eq issuer-info "$(tr -d '\r' <"$work/issuer" | sed -n 4,5p)" \
  "$(printf '<X509IssuerName>Quelvo Test CA</X509IssuerName>\n<X509SerialNumber>%d</X509SerialNumber>' "$((16#$serial))")"
expect_eq "issuer-info lines end in CR LF" "$(grep -c $'\r$' "$work/issuer")" 8
"$tool" issuer-info --pfx "$certs/markup.p12" --password quelvo-test >"$work/issuer" || fail "issuer-info exit $?"
expect_eq "issuer-info markup" "$(sed -n 4p "$work/issuer" | tr -d '\r')" \
  '<X509IssuerName>Pena &amp; Cia S.A.</X509IssuerName>'
expect_exit "issuer-info wrong password" 1 "$tool" issuer-info --pfx "$certs/signer.p12" --password wrong

# cert-from-signature: the certificate of the tool's own signature, shown as
# cert-info shows the same certificate.
"$tool" sign --pfx "$certs/signer.p12" --password quelvo-test "$work/doc.xml" >"$work/signed.xml"
"$tool" cert-from-signature "$work/signed.xml" >"$work/cert" || fail "cert-from-signature exit $?"
"$tool" cert-info --file "$certs/signer-cert.pem" >"$work/cert-info"
cmp -s "$work/cert" "$work/cert-info" || fail "cert-from-signature: $(diff "$work/cert" "$work/cert-info")"
expect_exit "cert-from-signature without signature" 1 "$tool" cert-from-signature "$work/doc.xml"

# Bad input: a clear message and exit 2, never a crash.
: >"$work/empty"
printf '<r><Signature><KeyInfo><X509Data><X509Certificate>@@@@</X509Certificate></X509Data></KeyInfo></Signature></r>' \
  >"$work/bad-cert.xml"
printf '<r>' >"$work/broken.xml"
printf '\xFF\xFE\xFD' >"$work/binary"
expect_exit "cert-from-signature not base64" 2 "$tool" cert-from-signature "$work/bad-cert.xml"
expect_exit "signed-info empty file" 2 "$tool" signed-info "$work/empty"
expect_exit "signed-info --dae broken" 2 "$tool" signed-info --dae "$work/broken.xml"
expect_exit "digest --hash-node empty" 2 "$tool" digest --hash-node "$work/empty"
expect_exit "digest not UTF-8" 2 "$tool" digest --sha1enc "$work/binary"
expect_exit "digest missing file" 2 "$tool" digest --md5 "$work/missing"
expect_exit "digest of an empty file" 0 "$tool" digest --sha1enc "$work/empty"
expect_eq "digest of an empty file" "$(cat "$work/out")" "$(utf16_digest sha1 '')"

[ "$failed" -eq 0 ] || { echo "failures above" >&2; exit 1; }
echo "hand-built tool commands: ok"
