#!/usr/bin/env bash
# Data that must come back as the client sent it: each document is signed
# with quelvo-tool (the signing action's form), the signature is checked by
# xmlsec1, and the signed document with its new Signature taken out must be
# the input as xmllint canonicalises it.
set -euo pipefail
source "$QUELVO_SOURCE_DIR/tests/verify/verify-lib.sh"

source "$QUELVO_SOURCE_DIR/tests/script-prelude.sh"

mkdir -p "$work/in"
# Characters ISO-8859-1 lacks inside CDATA (the signer's working encoding).
cat >"$work/in/cdata.xml" <<'DOC'
<?xml version="1.0" encoding="UTF-8"?>
<doc><![CDATA[“Hola” → <x> & ]]><n>Ж</n></doc>
DOC
# Markup declared in an entity stays markup.
cat >"$work/in/entity-markup.xml" <<'DOC'
<!DOCTYPE doc [<!ENTITY e "<b k='1'>x &amp; y</b>">]>
<doc>&e;<c>&e;</c></doc>
DOC
# Several blanks between an instruction's target and its data, and
# characters ISO-8859-1 lacks in an instruction, where no reference can stand.
printf '<doc><?app \t  a="1"  ?>t</doc>\n' >"$work/in/instruction-blanks.xml"
printf '<?xml version="1.0" encoding="UTF-8"?><doc><?app “x” →?></doc>' >"$work/in/instruction-beyond.xml"
# U+FEFF, which no byte codec writes as a character, in text and in a value.
printf '<doc a="&#xFEFF;">x&#xFEFF;y</doc>' >"$work/in/zero-width-no-break-space.xml"
# A Signature of the invoice's own vocabulary is data.
cat >"$work/in/business-signature.xml" <<'DOC'
<?xml version="1.0" encoding="UTF-8"?>
<inv xmlns="urn:inv"><Signature>Juan Pérez</Signature><Total>1</Total></inv>
DOC

for doc in "$work"/in/*.xml; do
  name=$(basename "$doc" .xml)
  out="$work/$name.signed.xml"
  "$tool" sign --pfx "$certs/signer.p12" --password quelvo-test "$doc" >"$out" || { fail "$name did not sign"; continue; }
  verify_signed_xmlsec1 "$certs/ca.pem" "$out" || failed=1
  perl -0pe 's{<Signature xmlns="http://www.w3.org/2000/09/xmldsig#">.*?</Signature>}{}s' "$out" >"$work/$name.content.xml"
  xmllint --c14n "$doc" >"$work/$name.expected" || { fail "$name: xmllint rejects the input"; continue; }
  xmllint --c14n "$work/$name.content.xml" >"$work/$name.actual" || { fail "$name: xmllint rejects the answer"; continue; }
  cmp -s "$work/$name.expected" "$work/$name.actual" ||
    fail "$name: content changed: $(cat "$work/$name.expected") -> $(cat "$work/$name.actual")"
done

# An upload declared ISO-8859-1 is read as Windows programs write it: 0x80
# and 0x93/0x94 are the euro sign and typographic quotes, not controls.
printf '<?xml version="1.0" encoding="ISO-8859-1"?>\n<f>\x80 5 \x93ok\x94</f>\n' >"$work/cp1252.xml"
"$tool" sign --upload-encoding --pfx "$certs/signer.p12" --password quelvo-test "$work/cp1252.xml" >"$work/cp1252.signed.xml" ||
  fail "cp1252 did not sign"
verify_signed_xmlsec1 "$certs/ca.pem" "$work/cp1252.signed.xml" || failed=1
grep -q '<f>€ 5 “ok”<Signature ' "$work/cp1252.signed.xml" || fail "cp1252: $(head -c 80 "$work/cp1252.signed.xml")"

exit $failed
