#!/usr/bin/env bash
# Algorithms by their registered identifiers, against xmlsec1: RSA-SHA224
# with SHA-224 (http://www.w3.org/2001/04/xmldsig-more#rsa-sha224) signed by
# xmlsec1 verifies, and a tampered copy does not.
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

exit $failed
