#!/usr/bin/env bash
# Signs varied documents with quelvo-tool (both SignXml forms) and checks the
# results with xmlsec1 and the JDK, the exact Signature element format, and
# that signing is deterministic.
set -euo pipefail
source "$QUELVO_SOURCE_DIR/tests/verify/verify-lib.sh"
source "$QUELVO_SOURCE_DIR/tests/signing/documents.sh"

source "$QUELVO_SOURCE_DIR/tests/script-prelude.sh"
write_test_documents "$work/in"

signed=()
for doc in "$work"/in/*.xml; do
  name=$(basename "$doc" .xml)
  for form in component stream; do
    out="$work/$name.$form.xml"
    "$tool" sign --pfx "$certs/signer.p12" --password quelvo-test --form "$form" "$doc" >"$out" ||
      { fail "$name ($form) did not sign"; continue; }
    signed+=("$out")
  done
  "$tool" sign --pfx "$certs/signer.p12" --password quelvo-test "$doc" >"$work/$name.again.xml"
  cmp -s "$work/$name.component.xml" "$work/$name.again.xml" || fail "$name: signing twice gave different bytes"
done

# xmlsec1 cannot canonicalise the entity reference the stream form keeps.
xmlsec1_set=()
for f in "${signed[@]}"; do [[ $f == */comments-doctype.stream.xml ]] || xmlsec1_set+=("$f"); done
verify_signed_xmlsec1 "$certs/ca.pem" "${xmlsec1_set[@]}" || failed=1
verify_signed_jdk "${signed[@]}" || failed=1

# The component form's exact element: unprefixed, no white space between
# elements, base64 in lines of 64 with CR LF, no declaration, trimmed.
crlf=$'\r\n'
for name in cfe-default-ns envelope-crlf old-signature comments-doctype attributes latin1 beyond-ansi; do
  text=$(cat "$work/$name.component.xml"; echo x); text=${text%x}
  [[ $text == *'<Signature xmlns="http://www.w3.org/2000/09/xmldsig#"><SignedInfo><CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"></CanonicalizationMethod><SignatureMethod Algorithm="http://www.w3.org/2000/09/xmldsig#rsa-sha1"></SignatureMethod><Reference URI=""><Transforms><Transform Algorithm="http://www.w3.org/2000/09/xmldsig#enveloped-signature"></Transform></Transforms><DigestMethod Algorithm="http://www.w3.org/2000/09/xmldsig#sha1"></DigestMethod><DigestValue>'????????????????????????????'</DigestValue></Reference></SignedInfo><SignatureValue>'"$crlf"* ]] ||
    fail "$name: Signature element does not start as expected"
  [[ $text == *'</X509Certificate></X509Data></KeyInfo></Signature>'* ]] || fail "$name: Signature element end"
  value=${text#*<SignatureValue>}; value=${value%%</SignatureValue>*}
  expected_value="$crlf"
  for i in 1 2 3 4 5; do expected_value+="????????????????????????????????????????????????????????????????$crlf"; done
  expected_value+="????????????????????????$crlf"
  # shellcheck disable=SC2053
  [[ $value == $expected_value ]] || fail "$name: SignatureValue is not 5 x 64 + 24 characters with CR LF"
  [[ $text != '<?xml'* && $text != [[:space:]]* && $text != *[[:space:]] ]] || fail "$name: declaration or surrounding white space"
  [[ $(grep -o '<Signature xmlns=' <<<"$text" | wc -l) -eq 1 ]] || fail "$name: not exactly one new Signature"
done
# Placement: before the root's trailing white space when it is kept (stream form).
grep -q $'</Signature>\r\n</ns0:EnvioCFE>' "$work/envelope-crlf.stream.xml" || fail "envelope: Signature not before trailing white space"
# The old unprefixed signature is gone; a prefixed one stays and the new one uses the root's prefix.
! grep -q 'AAAA' "$work/old-signature.component.xml" || fail "old signature kept"
grep -q '<ds:Signature><ds:SignedInfo></ds:SignedInfo></ds:Signature><ds:Signature><ds:SignedInfo><ds:CanonicalizationMethod' \
  "$work/ds-prefix.component.xml" || fail "ds-prefix: expected the old ds:Signature then a new ds:Signature"
# Canonical output: comments and the document type are gone, defaults applied.
grep -q '<note kind="memo"><to>Quelvo</to>' "$work/comments-doctype.component.xml" || fail "comments-doctype: canonical content"
! grep -q 'inside\|DOCTYPE' "$work/comments-doctype.component.xml" || fail "comments-doctype: comment or DOCTYPE kept"
grep -q 'José María Peña' "$work/latin1.component.xml" || fail "latin1: accented text"

exit $failed
