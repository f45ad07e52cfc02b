#!/usr/bin/env bash
# Algorithms by their registered identifiers, against xmlsec1: RSA-SHA224
# with SHA-224 (http://www.w3.org/2001/04/xmldsig-more#rsa-sha224) signed by
# xmlsec1 verifies, and a tampered copy does not; the Base64 transform
# digests the octets an element's base64 text decodes to.
set -euo pipefail
source "$QUELVO_SOURCE_DIR/tests/verify/verify-lib.sh"
source "$QUELVO_SOURCE_DIR/tests/verify/signed_corpus.sh"
source "$QUELVO_SOURCE_DIR/tests/script-prelude.sh"

more="http://www.w3.org/2001/04/xmldsig-more#"
c14n='<CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/>'
enveloped='<Transform Algorithm="http://www.w3.org/2000/09/xmldsig#enveloped-signature"/>'

check() {  # EXIT PATTERN FILE
  local rc=0
  "$tool" verify --trusted-pem "$certs/ca.pem" "$3" >"$work/out" 2>&1 || rc=$?
  if [ "$rc" != "$1" ] || ! grep -Eq -- "$2" "$work/out"; then
    fail "$(basename "$3"): expected exit $1 and /$2/, got exit $rc:"; sed 's/^/    /' "$work/out"
  fi
}
xmlsec1_says() {  # ok|bad FILE
  local rc=0
  xmlsec1 --verify --trusted-pem "$certs/ca.pem" "$2" >/dev/null 2>&1 || rc=$?
  if [ "$1" = ok ] && [ $rc != 0 ]; then fail "xmlsec1 rejects $(basename "$2")"; fi
  if [ "$1" = bad ] && [ $rc = 0 ]; then fail "xmlsec1 accepts $(basename "$2")"; fi
}

printf '<Factura><Monto>10</Monto>%s</Factura>' \
  "$(template_signature "$c14n" "${more}rsa-sha224" "${more}sha224" "" "$enveloped")" >"$work/sha224.tmpl"
xmlsec1_sign "$work/sha224.tmpl" "$work/sha224.xml"
check 0 '^Signature 1: valid; subject' "$work/sha224.xml"
perl -pe 's|<Monto>10<|<Monto>11<|' "$work/sha224.xml" >"$work/sha224-tampered.xml"
check 1 '^Signature 1: invalid: digest mismatch in reference 1' "$work/sha224-tampered.xml"
xmlsec1_says bad "$work/sha224-tampered.xml"

# The Base64 transform: the reference digests the attachment's octets, not
# its text, so lines broken elsewhere still verify and other octets do not.
printf 'Adjunto: factura \xc3\xb1 <1> & fin' >"$work/payload"
cat >"$work/b64.tmpl" <<DOC
<Envio><Adjunto Id="adj-1">$(base64 -w 16 "$work/payload")</Adjunto>$(template_signature "$c14n" "${more}rsa-sha256" \
  "http://www.w3.org/2001/04/xmlenc#sha256" "#adj-1" '<Transform Algorithm="http://www.w3.org/2000/09/xmldsig#base64"/>')</Envio>
DOC
xmlsec1_sign "$work/b64.tmpl" "$work/b64.xml" --id-attr:Id Adjunto
expect_eq "the digest is the octets'" "$(grep -o '<DigestValue>[^<]*' "$work/b64.xml" | cut -d'>' -f2)" \
  "$(openssl dgst -sha256 -binary "$work/payload" | base64)"
b64_check() {  # EXIT PATTERN FILE ok|bad
  check "$1" "$2" "$3"
  local rc=0
  xmlsec1 --verify --trusted-pem "$certs/ca.pem" --id-attr:Id Adjunto "$3" >/dev/null 2>&1 || rc=$?
  if [ "$4" = ok ] && [ $rc != 0 ]; then fail "xmlsec1 rejects $(basename "$3")"; fi
  if [ "$4" = bad ] && [ $rc = 0 ]; then fail "xmlsec1 accepts $(basename "$3")"; fi
}
b64_check 0 '^Signature 1 reference 1: URI "#adj-1" covers Adjunto$' "$work/b64.xml" ok
perl -0pe "s|<Adjunto Id=\"adj-1\">.*?</Adjunto>|<Adjunto Id=\"adj-1\">$(base64 -w 40 "$work/payload")</Adjunto>|s" \
  "$work/b64.xml" >"$work/b64-rewrapped.xml"
b64_check 0 '^Signature 1: valid' "$work/b64-rewrapped.xml" ok
perl -0pe "s|<Adjunto Id=\"adj-1\">.*?</Adjunto>|<Adjunto Id=\"adj-1\">$(printf 'otra cosa' | base64)</Adjunto>|s" \
  "$work/b64.xml" >"$work/b64-tampered.xml"
b64_check 1 '^Signature 1: invalid: digest mismatch in reference 1 \(URI "#adj-1"\)' "$work/b64-tampered.xml" bad

exit $failed
