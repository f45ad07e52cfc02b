#!/usr/bin/env bash
# xml:id names an element for a #id reference, as Id, ID, id and wsu:Id do:
# a reference xmlsec1 signed by xml:id verifies, a tampered copy does not,
# and an id that two elements carry resolves to neither.
set -euo pipefail
source "$QUELVO_SOURCE_DIR/tests/verify/verify-lib.sh"
source "$QUELVO_SOURCE_DIR/tests/verify/signed_corpus.sh"
source "$QUELVO_SOURCE_DIR/tests/script-prelude.sh"

cat >"$work/x.tmpl" <<DOC
<Pedido><Item xml:id="item-1"><Cantidad>3</Cantidad></Item><Otro>sin firmar</Otro>$(template_signature \
  '<CanonicalizationMethod Algorithm="http://www.w3.org/2001/10/xml-exc-c14n#"/>' \
  "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256" "http://www.w3.org/2001/04/xmlenc#sha256" "#item-1" \
  '<Transform Algorithm="http://www.w3.org/2001/10/xml-exc-c14n#"/>')</Pedido>
DOC
# xmlsec1 (libxml2) knows xml:id as an id without being told.
xmlsec1_sign "$work/x.tmpl" "$work/signed.xml"

check() {  # EXIT PATTERN FILE
  local rc=0
  "$tool" verify --trusted-pem "$certs/ca.pem" "$3" >"$work/out" 2>&1 || rc=$?
  if [ "$rc" != "$1" ] || ! grep -Eq -- "$2" "$work/out"; then
    fail "$(basename "$3"): expected exit $1 and /$2/, got exit $rc:"; sed 's/^/    /' "$work/out"
  fi
}
check 0 '^Signature 1 reference 1: URI "#item-1" covers Item$' "$work/signed.xml"
xmlsec1 --verify --trusted-pem "$certs/ca.pem" "$work/signed.xml" >/dev/null 2>&1 || fail "xmlsec1 rejects signed.xml"

perl -pe 's|<Cantidad>3<|<Cantidad>30<|' "$work/signed.xml" >"$work/tampered.xml"
check 1 'invalid: digest mismatch in reference 1 \(URI "#item-1"\)' "$work/tampered.xml"
if xmlsec1 --verify --trusted-pem "$certs/ca.pem" "$work/tampered.xml" >/dev/null 2>&1; then fail "xmlsec1 accepts tampered.xml"; fi

perl -pe 's|<Otro>|<Otro xml:id="item-1">|' "$work/signed.xml" >"$work/duplicate.xml"
check 1 'invalid: id "item-1" is not unique in reference 1' "$work/duplicate.xml"

exit $failed
