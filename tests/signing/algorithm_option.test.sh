#!/usr/bin/env bash
# --algorithm of sign, sign-cfe and sign-soap: each name gives its RSA
# signature method and the matching digest method, the default stays
# RSA-SHA1 with SHA-1, and every signature satisfies xmlsec1 and the JDK
# (and WSS4J for SOAP); a tampered copy satisfies neither.
set -euo pipefail
source "$QUELVO_SOURCE_DIR/tests/verify/verify-lib.sh"
source "$QUELVO_SOURCE_DIR/tests/script-prelude.sh"
key=(--pfx "$certs/signer.p12" --password quelvo-test)
cd "$work"

"$tool" soap-envelope --dgi --action Recepcion "$QUELVO_SOURCE_DIR/examples/cfe.xml" >envelope.xml
more="http://www.w3.org/2001/04/xmldsig-more#"
enc="http://www.w3.org/2001/04/xmlenc#"
dsig="http://www.w3.org/2000/09/xmldsig#"
# NAME | signature method URI | digest method URI
while IFS='|' read -r name method digest; do
  option=()
  [ "$name" = default ] || option=(--algorithm "$name")
  "$tool" sign "${key[@]}" "${option[@]}" "$QUELVO_SOURCE_DIR/examples/cfe.xml" >"sign-$name.xml"
  "$tool" sign-cfe "${key[@]}" "${option[@]}" "$QUELVO_SOURCE_DIR/examples/cfe.xml" >"cfe-$name.xml"
  "$tool" sign-soap "${key[@]}" "${option[@]}" envelope.xml >"soap-$name.xml"
  for f in "sign-$name.xml" "cfe-$name.xml" "soap-$name.xml"; do
    grep -q "SignatureMethod Algorithm=\"$method\"" "$f" || fail "$f: signature method is not $method"
    [ "$(grep -o 'DigestMethod Algorithm="[^"]*"' "$f" | sort -u)" = "DigestMethod Algorithm=\"$digest\"" ] ||
      fail "$f: digest methods are not all $digest"
  done
  if ! out=$(verify_signed "$certs/ca.pem" "sign-$name.xml" "cfe-$name.xml"); then fail "$name: $out"; fi
  if ! out=$(verify_soap "$certs/ca.pem" "$certs/signer-cert.pem" "soap-$name.xml"); then fail "$name (SOAP): $out"; fi
  sed 's|<Serie>A<|<Serie>Z<|' "sign-$name.xml" >"tampered-$name.xml"
  cmp -s "sign-$name.xml" "tampered-$name.xml" && fail "$name: nothing tampered"
  if verify_signed_xmlsec1 "$certs/ca.pem" "tampered-$name.xml" >/dev/null; then fail "xmlsec1 accepts tampered-$name.xml"; fi
  if verify_signed_jdk "tampered-$name.xml" >/dev/null; then fail "the JDK accepts tampered-$name.xml"; fi
done <<CASES
default|${dsig}rsa-sha1|${dsig}sha1
rsa-sha1|${dsig}rsa-sha1|${dsig}sha1
rsa-sha256|${more}rsa-sha256|${enc}sha256
rsa-sha384|${more}rsa-sha384|${more}sha384
rsa-sha512|${more}rsa-sha512|${enc}sha512
CASES

# An unknown name: exit 2, the names on standard error, nothing written.
for command in sign sign-cfe sign-soap sign-envelope; do
  rc=0
  "$tool" "$command" "${key[@]}" --algorithm rsa-md5 envelope.xml >out.txt 2>err.txt || rc=$?
  expect_eq "$command --algorithm rsa-md5: exit" "$rc" 2
  grep -qF 'unknown algorithm "rsa-md5": --algorithm is rsa-sha1, rsa-sha256, rsa-sha384 or rsa-sha512' err.txt ||
    fail "$command --algorithm rsa-md5: message: $(cat err.txt)"
  [ -s out.txt ] && fail "$command --algorithm rsa-md5 wrote output"
done

exit $failed
