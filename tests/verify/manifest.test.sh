#!/usr/bin/env bash
# Manifests: a signature whose reference covers a Manifest vouches for the
# Manifest's references only when they are checked too. xmlsec1 signs the
# Manifest (and reports its references when verifying); quelvo-tool verify
# checks and reports each of them: a changed item makes the signature
# invalid, a reference outside the document (never fetched) leaves it "not
# fully checked", exit 1.
set -euo pipefail
source "$QUELVO_SOURCE_DIR/tests/verify/verify-lib.sh"
source "$QUELVO_SOURCE_DIR/tests/verify/signed_corpus.sh"
source "$QUELVO_SOURCE_DIR/tests/script-prelude.sh"

sha256="http://www.w3.org/2001/04/xmlenc#sha256"
ref() { printf '<Reference URI="%s"><DigestMethod Algorithm="%s"/><DigestValue/></Reference>' "$1" "$sha256"; }
manifest_template() {  # SECOND-URI
  printf '<Lote><Item Id="item-1">uno</Item><Item Id="item-2">dos</Item><Signature xmlns="%s"><SignedInfo><CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/><SignatureMethod Algorithm="http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"/><Reference URI="#lista" Type="http://www.w3.org/2000/09/xmldsig#Manifest"><DigestMethod Algorithm="%s"/><DigestValue/></Reference></SignedInfo><SignatureValue/><KeyInfo><X509Data><X509Certificate/></X509Data></KeyInfo><Object><Manifest Id="lista">%s%s</Manifest></Object></Signature></Lote>' \
    "$DSIG_NS" "$sha256" "$(ref '#item-1')" "$(ref "$1")"
}
ids=(--id-attr:Id Item --id-attr:Id "$DSIG_NS:Manifest")
check() {  # EXIT FILE PATTERN...: the exit status and every line pattern
  local want=$1 file=$2 rc=0 pattern
  shift 2
  "$tool" verify --trusted-pem "$certs/ca.pem" "$file" >"$work/out" 2>&1 || rc=$?
  [ "$rc" = "$want" ] || fail "$(basename "$file"): expected exit $want, got $rc"
  for pattern in "$@"; do
    grep -Eq -- "$pattern" "$work/out" || fail "$(basename "$file"): no line /$pattern/"
  done
  [ "$failed" = 0 ] || sed 's/^/    /' "$work/out"
}
# xmlsec1's own count of the Manifest references whose digests match.
xmlsec1_manifest_count() {
  xmlsec1 --verify --trusted-pem "$certs/ca.pem" "${ids[@]}" "$1" 2>&1 | sed -n 's/^Manifests References (ok\/all): //p'
}

manifest_template '#item-2' >"$work/m.tmpl"
xmlsec1_sign "$work/m.tmpl" "$work/m.xml" "${ids[@]}"
check 0 "$work/m.xml" '^Signature 1: valid; subject' \
  '^Signature 1 reference 1: URI "#lista" covers Manifest$' \
  '^Signature 1 manifest reference 1\.1: URI "#item-1" covers Item; valid$' \
  '^Signature 1 manifest reference 1\.2: URI "#item-2" covers Item; valid$'
expect_eq "xmlsec1 on the signed Manifest" "$(xmlsec1_manifest_count "$work/m.xml")" "2/2"

# An item only the Manifest covers changes: the signature no longer holds.
sed 's|>dos<|>DOS<|' "$work/m.xml" >"$work/m-item.xml"
check 1 "$work/m-item.xml" \
  '^Signature 1: invalid: digest mismatch in manifest reference 1\.2 \(URI "#item-2"\); subject' \
  '^Signature 1 manifest reference 1\.2: URI "#item-2" covers Item; digest mismatch$'
expect_eq "xmlsec1 on the changed item" "$(xmlsec1_manifest_count "$work/m-item.xml")" "1/2"

# The Manifest itself changes: the signature's own reference breaks.
sed 's|URI="#item-2"|URI="#item-1"|' "$work/m.xml" >"$work/m-manifest.xml"
check 1 "$work/m-manifest.xml" '^Signature 1: invalid: digest mismatch in reference 1 \(URI "#lista"\)'

# A Manifest reference to a file beside the document: xmlsec1 read it when
# signing; the verifier fetches nothing and says so.
printf 'adjunto' >"$work/adjunto.txt"
manifest_template 'adjunto.txt' >"$work/outside.tmpl"
(cd "$work" && xmlsec1_sign outside.tmpl outside.xml "${ids[@]}")
check 1 "$work/outside.xml" \
  '^Signature 1: not fully checked: URI outside the document is not fetched in manifest reference 1\.2 \(URI "adjunto\.txt"\); subject' \
  '^Signature 1 manifest reference 1\.2: URI "adjunto\.txt" covers nothing; not checked: URI outside the document is not fetched$'

exit $failed
