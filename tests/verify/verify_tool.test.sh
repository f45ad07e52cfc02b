#!/usr/bin/env bash
# quelvo-tool verify against signatures made by xmlsec1, the JDK and Quelvo,
# and against tampered copies of them: each must fail for its own reason,
# with xmlsec1 as the judge of which copies are still validly signed.
set -euo pipefail
source "$QUELVO_SOURCE_DIR/tests/verify/verify-lib.sh"
source "$QUELVO_SOURCE_DIR/tests/signing/documents.sh"
source "$QUELVO_SOURCE_DIR/tests/verify/signed_corpus.sh"

source "$QUELVO_SOURCE_DIR/tests/script-prelude.sh"

write_signed_corpus "$work"

# expect EXIT PATTERN FILE [OPTIONS...]: the tool exits with EXIT and prints
# a line matching PATTERN (grep -E).
expect() {
  local want=$1 pattern=$2 file=$3 rc=0
  shift 3
  "$tool" verify "$@" "$file" >"$work/out" 2>&1 || rc=$?
  if [ "$rc" != "$want" ] || ! grep -Eq -- "$pattern" "$work/out"; then
    fail "$(basename "$file") $*: expected exit $want and /$pattern/, got exit $rc:"
    sed 's/^/    /' "$work/out"
  fi
}

xmlsec1_ids=(--id-attr:Id urn:cfe:Datos --id-attr:Id urn:factura:Detalle)
# xmlsec1_agrees VERDICT FILE: xmlsec1 also takes the file as valid (ok) or not (bad).
xmlsec1_agrees() {
  local rc=0
  xmlsec1 --verify --trusted-pem "$certs/ca.pem" "${xmlsec1_ids[@]}" "$2" >/dev/null 2>&1 || rc=$?
  if [ "$1" = ok ] && [ $rc != 0 ]; then fail "xmlsec1 rejects $(basename "$2")"; fi
  if [ "$1" = bad ] && [ $rc = 0 ]; then fail "xmlsec1 accepts $(basename "$2")"; fi
}

# Every signer's signatures verify and are trusted under the test CA.
for f in "$work"/*.xml; do
  expect 0 '^Signature 1: valid; subject: CN=Compañía Ñandú S\.A\., ' "$f" --trusted-pem "$certs/ca.pem"
done
expect 0 'reference 1: URI "#id-body" covers soapenv:Body$' "$work/xmlsec1-soap-wsse.xml" --trusted-pem "$certs/ca.pem"
expect 0 'reference 1: URI "" covers the whole document$' "$work/xmlsec1-cfe.xml" --trusted-pem "$certs/ca.pem"
mkdir "$work/anchors" && cp "$certs/ca.pem" "$work/anchors/" && echo "not a certificate" >"$work/anchors/README"
expect 0 '^Signature 1: valid' "$work/jdk-id.xml" --trusted-pem "$work/anchors"

# Tampered copies: tamper NAME BASE SED-OR-PERL-PROGRAM.
tamper() { perl -0pe "$3" "$work/$2" >"$work/t-$1.xml"; }
t=$work

tamper text quelvo-cfe-default-ns-component.xml 's/Café/Cafe/'
expect 1 '^Signature 1: invalid: digest mismatch in reference 1 \(URI ""\); subject' "$t/t-text.xml" --trusted-pem "$certs/ca.pem"
xmlsec1_agrees bad "$t/t-text.xml"

tamper attribute xmlsec1-id.xml 's/xml:lang="es"/xml:lang="en"/'
expect 1 '^Signature 1: invalid: digest mismatch in reference 1 \(URI "#datos-1"\); subject' "$t/t-attribute.xml" --trusted-pem "$certs/ca.pem"
xmlsec1_agrees bad "$t/t-attribute.xml"

# Attribute order is not part of the canonical form: still valid, as xmlsec1 says.
tamper reordered xmlsec1-id.xml 's/<Reference Id="ref-1" URI="#datos-1">/<Reference URI="#datos-1" Id="ref-1">/'
grep -q 'URI="#datos-1" Id="ref-1"' "$t/t-reordered.xml" || fail "reordered: no change made"
expect 0 '^Signature 1: valid' "$t/t-reordered.xml" --trusted-pem "$certs/ca.pem"
xmlsec1_agrees ok "$t/t-reordered.xml"

tamper signedinfo xmlsec1-id.xml 's/<Reference Id="ref-1"/<Reference Id="ref-2"/'
expect 1 '^Signature 1: invalid: signature value does not verify; subject' "$t/t-signedinfo.xml" --trusted-pem "$certs/ca.pem"
xmlsec1_agrees bad "$t/t-signedinfo.xml"

persona=$(openssl x509 -in "$certs/persona.pem" -outform DER | base64 -w0)
tamper certificate xmlsec1-cfe.xml "s|<X509Certificate>.*?</X509Certificate>|<X509Certificate>$persona</X509Certificate>|s"
expect 1 '^Signature 1: invalid: signature value does not verify; subject: .*CN=José Pérez' "$t/t-certificate.xml" --trusted-pem "$certs/ca.pem"
xmlsec1_agrees bad "$t/t-certificate.xml"

# The caller's certificate takes the place of the document's.
expect 1 'invalid: signature value does not verify' "$work/xmlsec1-soap-wsse.xml" --cert "$certs/persona.pem"
expect 0 '^Signature 1: valid; subject' "$work/xmlsec1-soap-wsse.xml" --cert "$certs/signer-cert.pem"

# A signature moved beside another element still signs what it signed, and
# no more: asked about that other element, the document fails.
expect 0 '^Element Detalle: covered by signature 1$' "$work/jdk-id.xml" --trusted-pem "$certs/ca.pem" --element Detalle
tamper moved jdk-id.xml 's|<Otro>sin firmar</Otro>(<ds:Signature.*</ds:Signature>)|<Otro>sin firmar$1</Otro>|s'
expect 0 '^Signature 1: valid' "$t/t-moved.xml" --trusted-pem "$certs/ca.pem"
expect 1 '^Element Otro: not covered by a valid signature$' "$t/t-moved.xml" --trusted-pem "$certs/ca.pem" --element Otro

# Wrapping: the signed Body moved into a wrapper and a forged Body put in its
# place. The signature itself stays valid; the Body an application reads is
# not the signed one, wherever the wrapper is.
expect 0 '^Element soapenv:Body: covered by signature 1$' "$work/xmlsec1-soap-wsse.xml" --trusted-pem "$certs/ca.pem" --element soapenv:Body
forged='<soapenv:Body><dgi:Pago>1000000</dgi:Pago></soapenv:Body>'
tamper wrap-header xmlsec1-soap-wsse.xml "s|(</wsse:Security>)(</soapenv:Header>)(<soapenv:Body .*</soapenv:Body>)|\$1<Wrapper>\$3</Wrapper>\$2$forged|s"
expect 1 '^Element soapenv:Body: another element of that name is not covered by a valid signature$' "$t/t-wrap-header.xml" --trusted-pem "$certs/ca.pem" --element soapenv:Body
grep -q '^Signature 1: valid' "$work/out" || fail "wrap-header: the wrapped signature itself should stay valid"
tamper wrap-after xmlsec1-soap-wsse.xml "s|(<soapenv:Body .*</soapenv:Body>)|$forged<Wrapper>\$1</Wrapper>|s"
expect 1 '^Element soapenv:Body: not covered by a valid signature$' "$t/t-wrap-after.xml" --trusted-pem "$certs/ca.pem" --element soapenv:Body
# The forged Body takes the signed one's id: the id names no single element.
tamper wrap-same-id xmlsec1-soap-wsse.xml "s|(<soapenv:Body )(.*</soapenv:Body>)|<soapenv:Body wsu:Id=\"id-body\" xmlns:wsu=\"$WSU_NS\"><dgi:Pago>1</dgi:Pago></soapenv:Body><Wrapper>\$1\$2</Wrapper>|s"
expect 1 'invalid: id "id-body" is not unique in reference 1' "$t/t-wrap-same-id.xml" --trusted-pem "$certs/ca.pem" --element soapenv:Body

# The forged Body written another way is the same Body to a SOAP reader: under
# another prefix, in a default namespace, or as a prefixed sibling before the
# signed one. The name asked for means its namespace, however it is written.
soap_ns=http://schemas.xmlsoap.org/soap/envelope/
forged_as() { echo "<$1 $2><dgi:Pago>1000000</dgi:Pago></$1>"; }
tamper wrap-prefix xmlsec1-soap-wsse.xml "s|(</wsse:Security>)(</soapenv:Header>)(<soapenv:Body .*</soapenv:Body>)|\$1<Wrapper>\$3</Wrapper>\$2$(forged_as S:Body "xmlns:S=\"$soap_ns\"")|s"
tamper wrap-default xmlsec1-soap-wsse.xml "s|(</wsse:Security>)(</soapenv:Header>)(<soapenv:Body .*</soapenv:Body>)|\$1<Wrapper>\$3</Wrapper>\$2$(forged_as Body "xmlns=\"$soap_ns\"")|s"
tamper sibling-prefix xmlsec1-soap-wsse.xml "s|(<soapenv:Body )|$(forged_as S:Body "xmlns:S=\"$soap_ns\"")\$1|s"
for name in soapenv:Body "{$soap_ns}Body"; do
  expect 1 "^Element $name: another element of that name is not covered by a valid signature\$" "$t/t-wrap-prefix.xml" --trusted-pem "$certs/ca.pem" --element "$name"
  expect 1 "^Element $name: another element of that name is not covered by a valid signature\$" "$t/t-wrap-default.xml" --trusted-pem "$certs/ca.pem" --element "$name"
  expect 1 "^Element $name: not covered by a valid signature\$" "$t/t-sibling-prefix.xml" --trusted-pem "$certs/ca.pem" --element "$name"
done
expect 0 "^Element {$soap_ns}Body: covered by signature 1\$" "$work/xmlsec1-soap-wsse.xml" --trusted-pem "$certs/ca.pem" --element "{$soap_ns}Body"
# An unprefixed name means the document's default namespace: a forged x:Detalle
# in that namespace beside the wrapped signed Detalle is refused.
tamper wrap-data jdk-id.xml 's|(<Detalle .*?</Detalle>)|<x:Detalle xmlns:x="urn:factura" Id="det-7b"><Item n="1">Gratis</Item></x:Detalle><Wrapper>$1</Wrapper>|s'
expect 1 '^Element Detalle: not covered by a valid signature$' "$t/t-wrap-data.xml" --trusted-pem "$certs/ca.pem" --element Detalle
grep -q '^Signature 1: valid' "$work/out" || fail "wrap-data: the wrapped signature itself should stay valid"
expect 2 'Invalid element name "soapenv:Body:x"' "$work/xmlsec1-soap-wsse.xml" --element soapenv:Body:x

# Nothing outside the document is fetched, and algorithms not built are named.
tamper outside xmlsec1-id.xml 's|URI="#datos-1"|URI="http://127.0.0.1:9/datos.xml"|'
expect 1 'invalid: URI outside the document is not fetched in reference 1 \(URI "http://127.0.0.1:9/datos.xml"\)' "$t/t-outside.xml" --trusted-pem "$certs/ca.pem"
tamper xpath xmlsec1-id.xml 's|<Transform Algorithm="http://www.w3.org/2006/12/xml-c14n11"/>|<Transform Algorithm="http://www.w3.org/TR/1999/REC-xpath-19991116"><XPath>1</XPath></Transform>|'
expect 1 'unsupported transform http://www.w3.org/TR/1999/REC-xpath-19991116 in reference 1' "$t/t-xpath.xml" --trusted-pem "$certs/ca.pem"
tamper md5 xmlsec1-id.xml 's|xmldsig-more#rsa-sha384|xmldsig-more#rsa-md5|'
expect 1 'unsupported signature method http://www.w3.org/2001/04/xmldsig-more#rsa-md5' "$t/t-md5.xml" --trusted-pem "$certs/ca.pem"

# Trust, apart from validity: a certificate from no trusted CA, one that
# expired (trusted at a time it was valid: the test CA is younger, so the
# certificate is its own anchor there), no anchors at all.
openssl req -x509 -newkey rsa:2048 -nodes -subj "/CN=Intruso" -days 3650 \
  -keyout "$work/intruso.key" -out "$work/intruso.pem" 2>/dev/null
xmlsec1 --sign --privkey-pem "$work/intruso.key,$work/intruso.pem" --output "$work/t-intruso.xml" "$work/src/x-cfe.tmpl"
expect 1 '^Signature 1: valid; untrusted certificate: .*; subject: CN=Intruso$' "$work/t-intruso.xml" --trusted-pem "$certs/ca.pem"
xmlsec1 --sign --privkey-pem "$certs/expired.key,$certs/expired.pem" --output "$work/t-expired.xml" "$work/src/x-cfe.tmpl"
expect 1 '^Signature 1: valid; untrusted certificate: certificate has expired; subject' "$work/t-expired.xml" --trusted-pem "$certs/ca.pem"
expect 1 'untrusted certificate: certificate has expired' "$work/t-expired.xml" --trusted-pem "$certs/expired.pem"
expect 0 '^Signature 1: valid; subject' "$work/t-expired.xml" --trusted-pem "$certs/expired.pem" --time 2019-06-01T12:00:00Z
expect 1 '^Signature 1: valid; untrusted certificate: no trust anchors given; subject' "$work/xmlsec1-cfe.xml"

# Documents without signatures, and errors.
expect 1 '^Signatures: none found$' "$work/src/cfe-default-ns.xml"
printf '<d></e>' >"$work/broken.xml"
expect 2 'XML parse error' "$work/broken.xml"
expect 2 'Cannot open' "$work/missing.xml"
# The parser's limits hold: nested entities that would expand to hundreds
# of megabytes inside the signed data.
bomb='<!ENTITY a "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa">' prev=a
for e in b c e f g h; do bomb+="<!ENTITY $e \"$(printf "&$prev;%.0s" {1..16})\">"; prev=$e; done
tamper bomb xmlsec1-cfe.xml "s|(<CFE )|<!DOCTYPE CFE [$bomb]>\n\$1|; s|<eTck>|<eTck>&h;|"
expect 2 'Entity expansion exceeds the limit' "$t/t-bomb.xml"
expect 2 'No certificate found' "$work/xmlsec1-cfe.xml" --trusted-pem "$work/anchors/README"
expect 2 'YYYY-MM-DD' "$work/xmlsec1-cfe.xml" --time yesterday

exit $failed
