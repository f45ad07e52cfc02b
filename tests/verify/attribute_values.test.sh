#!/usr/bin/env bash
# Attribute values are read as XML reads them: a literal tab or line break
# is a space, a character reference is the character, and an attribute
# declared NMTOKENS (or ID, or any type but CDATA) has its spaces collapsed.
# A document signed by xmlsec1 with such values verifies, Quelvo's signature
# over it satisfies xmlsec1 and the JDK, and turning a literal tab into a
# reference to a tab (another value) breaks both.
set -euo pipefail
source "$QUELVO_SOURCE_DIR/tests/verify/verify-lib.sh"
source "$QUELVO_SOURCE_DIR/tests/verify/signed_corpus.sh"
source "$QUELVO_SOURCE_DIR/tests/script-prelude.sh"

body=$(printf '<!DOCTYPE Factura [<!ATTLIST Item codigos NMTOKENS #IMPLIED>]>\n<Factura><Item codigos="  A1\t B2\n  C3 " nota="linea uno\nlinea\tdos\r\nfin">1</Item>')
printf '%s%s</Factura>\n' "$body" "$(template_signature \
  '<CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/>' \
  "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256" "http://www.w3.org/2001/04/xmlenc#sha256" "" \
  '<Transform Algorithm="http://www.w3.org/2000/09/xmldsig#enveloped-signature"/>')" >"$work/x.tmpl"
xmlsec1_sign "$work/x.tmpl" "$work/xmlsec1.xml"
printf '%s</Factura>\n' "$body" >"$work/plain.xml"
"$tool" sign --pfx "$certs/signer.p12" --password quelvo-test "$work/plain.xml" >"$work/quelvo.xml"

check() {  # EXIT PATTERN FILE
  local rc=0
  "$tool" verify --trusted-pem "$certs/ca.pem" "$3" >"$work/out" 2>&1 || rc=$?
  if [ "$rc" != "$1" ] || ! grep -Eq -- "$2" "$work/out"; then
    fail "$(basename "$3"): expected exit $1 and /$2/, got exit $rc:"; sed 's/^/    /' "$work/out"
  fi
}
check 0 '^Signature 1: valid; subject' "$work/xmlsec1.xml"
check 0 '^Signature 1: valid; subject' "$work/quelvo.xml"
if ! out=$(verify_signed "$certs/ca.pem" "$work/quelvo.xml"); then fail "Quelvo's signature: $out"; fi

# The canonical form is xmllint's: spaces for the literal white space, the
# NMTOKENS value collapsed.
expect_eq "canonical form" "$("$tool" c14n "$work/plain.xml")" "$(xmllint --c14n "$work/plain.xml")"

# Both signers write the values normalised. Written back with the literal
# white space they came with, they mean the same and still verify (the
# NMTOKENS value only where the document type that declares it is kept:
# Quelvo's answer is the canonical form, without it); with a reference to a
# tab where a space stood they mean something else.
for f in xmlsec1 quelvo; do
  grep -q 'codigos="A1 B2 C3" nota="linea uno linea dos fin"' "$work/$f.xml" || fail "$f: values not written normalised"
  literal='s/nota="linea uno linea dos fin"/nota="linea uno\nlinea\tdos\r\nfin"/'
  [ "$f" = quelvo ] || literal+='; s/codigos="A1 B2 C3"/codigos="  A1\t B2\n  C3 "/'
  perl -0pe "$literal" "$work/$f.xml" >"$work/$f-literal.xml"
  check 0 '^Signature 1: valid' "$work/$f-literal.xml"
  if ! out=$(verify_signed_xmlsec1 "$certs/ca.pem" "$work/$f-literal.xml"); then fail "$out"; fi
  perl -0pe 's/linea dos/linea&#9;dos/' "$work/$f.xml" >"$work/$f-tab.xml"
  check 1 'invalid: digest mismatch in reference 1' "$work/$f-tab.xml"
  if verify_signed_xmlsec1 "$certs/ca.pem" "$work/$f-tab.xml" >/dev/null; then fail "xmlsec1 accepts $f-tab.xml"; fi
done

exit $failed
