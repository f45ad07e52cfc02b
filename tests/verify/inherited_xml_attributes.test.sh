#!/usr/bin/env bash
# Canonical XML 1.0 writes every xml: attribute of the ancestors a document
# subset leaves out on the subset's top element (xml:id and xml:foo as well
# as xml:lang, xml:space and xml:base). A #id reference signed by xmlsec1
# below ancestors with such attributes verifies; a copy whose ancestors gain,
# lose or change one fails, for quelvo-tool verify as for xmlsec1. Quelvo's
# own signature over such a document (its SignedInfo inherits them too)
# satisfies xmlsec1 and the JDK.
set -euo pipefail
source "$QUELVO_SOURCE_DIR/tests/verify/verify-lib.sh"
source "$QUELVO_SOURCE_DIR/tests/verify/signed_corpus.sh"
source "$QUELVO_SOURCE_DIR/tests/script-prelude.sh"

c14n10="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"
more="http://www.w3.org/2001/04/xmldsig-more#"
cat >"$work/x.tmpl" <<DOC
<?xml version="1.0" encoding="UTF-8"?>
<Sobre xmlns:c="urn:cfe" xml:foo="uno" xml:lang="es"><Lote xml:id="lote-1" n="7"><Grupo><c:Datos Id="datos-1"><c:Monto>100.00</c:Monto></c:Datos></Grupo></Lote>$(template_signature \
  "<CanonicalizationMethod Algorithm=\"$c14n10\"/>" "${more}rsa-sha256" "http://www.w3.org/2001/04/xmlenc#sha256" \
  "#datos-1" "<Transform Algorithm=\"$c14n10\"/>")</Sobre>
DOC
xmlsec1_sign "$work/x.tmpl" "$work/signed.xml" --id-attr:Id urn:cfe:Datos

# verdict EXIT PATTERN FILE: quelvo-tool verify's exit status and a line.
verdict() {
  local rc=0
  "$tool" verify --trusted-pem "$certs/ca.pem" "$3" >"$work/out" 2>&1 || rc=$?
  if [ "$rc" != "$1" ] || ! grep -Eq -- "$2" "$work/out"; then
    fail "$(basename "$3"): expected exit $1 and /$2/, got exit $rc:"; sed 's/^/    /' "$work/out"
  fi
}
# xmlsec1_says ok|bad FILE
xmlsec1_says() {
  local rc=0
  xmlsec1 --verify --trusted-pem "$certs/ca.pem" --id-attr:Id urn:cfe:Datos "$2" >/dev/null 2>&1 || rc=$?
  if [ "$1" = ok ] && [ $rc != 0 ]; then fail "xmlsec1 rejects $(basename "$2")"; fi
  if [ "$1" = bad ] && [ $rc = 0 ]; then fail "xmlsec1 accepts $(basename "$2")"; fi
}

verdict 0 '^Signature 1: valid; subject' "$work/signed.xml"
xmlsec1_says ok "$work/signed.xml"

# NAME | PERL PROGRAM | VERDICT (valid, or the reference whose digest breaks)
while IFS='|' read -r name program expected; do
  perl -0pe "$program" "$work/signed.xml" >"$work/t-$name.xml"
  cmp -s "$work/signed.xml" "$work/t-$name.xml" && fail "$name: the copy is unchanged"
  if [ "$expected" = valid ]; then
    verdict 0 '^Signature 1: valid' "$work/t-$name.xml"
    xmlsec1_says ok "$work/t-$name.xml"
  else
    verdict 1 "^Signature 1: invalid: digest mismatch in reference 1 \\(URI \"#datos-1\"\\)" "$work/t-$name.xml"
    xmlsec1_says bad "$work/t-$name.xml"
  fi
done <<'CASES'
grupo-gains-id|s/<Grupo>/<Grupo xml:id="g-1">/|mismatch
grupo-gains-foo|s/<Grupo>/<Grupo xml:foo="dos">/|mismatch
lote-id-changed|s/xml:id="lote-1"/xml:id="lote-2"/|mismatch
lote-loses-id|s/ xml:id="lote-1"//|mismatch
grupo-gains-plain-attribute|s/<Grupo>/<Grupo n="8">/|valid
lote-plain-attribute-changed|s/ n="7"/ n="9"/|valid
CASES

# Above the signature too: the root's xml:foo is in SignedInfo's canonical
# form (and in the reference's), so changing it breaks the signature.
perl -0pe 's/xml:foo="uno"/xml:foo="dos"/' "$work/signed.xml" >"$work/t-root-foo.xml"
verdict 1 '^Signature 1: invalid: ' "$work/t-root-foo.xml"
xmlsec1_says bad "$work/t-root-foo.xml"

# Quelvo signs a document whose root carries xml:id and xml:foo: the
# signature's SignedInfo inherits both, and the independent verifiers agree.
printf '<Sobre xml:id="s-1" xml:foo="uno" xml:space="preserve"><Datos>1</Datos></Sobre>' >"$work/plain.xml"
"$tool" sign --pfx "$certs/signer.p12" --password quelvo-test "$work/plain.xml" >"$work/quelvo-signed.xml"
if ! out=$(verify_signed "$certs/ca.pem" "$work/quelvo-signed.xml"); then fail "Quelvo's signature: $out"; fi
verdict 0 '^Signature 1: valid' "$work/quelvo-signed.xml"

exit $failed
