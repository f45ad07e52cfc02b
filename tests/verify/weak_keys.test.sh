#!/usr/bin/env bash
# quelvo-tool verify and weak keys and certificate signatures, on signatures
# xmlsec1 makes: an RSA key under the floor (2048 bits, --min-rsa-bits down
# to 1024) makes the signature invalid, a weak key in the chain makes the
# certificate untrusted, and a chain certificate signed with SHA-1 or MD5 is
# reported, and refused with --strict.
set -euo pipefail
source "$QUELVO_SOURCE_DIR/tests/script-prelude.sh"

template='<doc><a>1</a><Signature xmlns="http://www.w3.org/2000/09/xmldsig#"><SignedInfo><CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/><SignatureMethod Algorithm="http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"/><Reference URI=""><Transforms><Transform Algorithm="http://www.w3.org/2000/09/xmldsig#enveloped-signature"/></Transforms><DigestMethod Algorithm="http://www.w3.org/2001/04/xmlenc#sha256"/><DigestValue/></Reference></SignedInfo><SignatureValue/><KeyInfo><X509Data><X509Certificate/></X509Data></KeyInfo></Signature></doc>'
printf '%s' "$template" >"$work/template.xml"
for name in weak512 weak1024 weakca-leaf sha1 md5; do
  xmlsec1 --sign --privkey-pem "$certs/$name.key,$certs/$name.pem" --output "$work/$name.xml" "$work/template.xml"
done

# expect EXIT LINE FILE [OPTIONS...]: the tool exits with EXIT and its first
# line is LINE.
expect() {
  local want=$1 line=$2 file=$3 rc=0
  shift 3
  "$tool" verify "$@" "$work/$file" >"$work/out" 2>&1 || rc=$?
  expect_eq "$file $*" "$rc $(head -1 "$work/out")" "$want $line"
}

ca=(--trusted-pem "$certs/ca.pem")
expect 1 'Signature 1: invalid: weak key (512 bits); subject: CN=Clave de 512 bits, O=Clave Corta, C=UY' weak512.xml "${ca[@]}"
expect 1 'Signature 1: invalid: weak key (512 bits); subject: CN=Clave de 512 bits, O=Clave Corta, C=UY' weak512.xml "${ca[@]}" --min-rsa-bits 1024
expect 1 'Signature 1: invalid: weak key (1024 bits); subject: CN=Clave de 1024 bits, O=Clave Corta, C=UY' weak1024.xml "${ca[@]}"
expect 0 'Signature 1: valid; subject: CN=Clave de 1024 bits, O=Clave Corta, C=UY' weak1024.xml "${ca[@]}" --min-rsa-bits 1024

# The chain: a 2048-bit signer whose CA has a 1024-bit key.
weak_ca=(--trusted-pem "$certs/weakca.pem")
expect 1 'Signature 1: valid; untrusted certificate: weak key (1024 bits) in certificate "CN=CA de 1024 bits, O=Autoridad Debil, C=UY"; subject: CN=Firma bajo CA de 1024 bits, O=Autoridad Debil, C=UY' weakca-leaf.xml "${weak_ca[@]}"
expect 0 'Signature 1: valid; subject: CN=Firma bajo CA de 1024 bits, O=Autoridad Debil, C=UY' weakca-leaf.xml "${weak_ca[@]}" --min-rsa-bits 1024

# Certificates signed with broken hashes: reported, refused with --strict.
for hash in SHA-1 MD5; do
  file=$(echo "$hash" | tr -d '-' | tr 'A-Z' 'a-z').xml
  subject="CN=Firmado con $hash, O=Firma $hash, C=UY"
  expect 0 "Signature 1: valid; certificate \"$subject\" signed with $hash; subject: $subject" "$file" "${ca[@]}"
  expect 1 "Signature 1: valid; untrusted certificate: certificate \"$subject\" signed with $hash; subject: $subject" "$file" "${ca[@]}" --strict
done

# The floor goes no lower than 1024 bits.
rc=0; "$tool" verify --min-rsa-bits 1000 "$work/weak512.xml" >"$work/out" 2>&1 || rc=$?
expect_eq "--min-rsa-bits 1000" "$rc $(cat "$work/out")" "2 The least RSA key size cannot be under 1024 bits (1000 given)"

exit $failed
