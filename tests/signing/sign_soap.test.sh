#!/usr/bin/env bash
# Builds SOAP envelopes with quelvo-tool soap-envelope, signs varied messages
# with quelvo-tool sign-soap, and checks them with xmlsec1, the JDK, Apache
# WSS4J and quelvo-tool verify, the shape of the WS-Security header, and the
# answers to bad input.
set -euo pipefail
source "$QUELVO_SOURCE_DIR/tests/verify/verify-lib.sh"

source "$QUELVO_SOURCE_DIR/tests/script-prelude.sh"
key=(--pfx "$certs/signer.p12" --password quelvo-test)
cd "$work"

# Envelopes: a signed CFE for the tax authority, a payload that holds the
# CDATA end, and a Kova text parameter.
"$tool" sign "${key[@]}" "$QUELVO_SOURCE_DIR/examples/cfe.xml" >cfe-signed.xml
"$tool" soap-envelope --dgi --action WS_eFactura.EFACRECEPCIONSOBRE --xmlns http://dgi.gub.uy cfe-signed.xml >dgi.xml
printf '<nota>fin de sección ]]> y &amp; más</nota>' >cdata-end.txt
"$tool" soap-envelope --dgi --action Recepcion cdata-end.txt >dgi-cdata-end.xml
xmllint --noout dgi-cdata-end.xml || fail "envelope around ]]> is not well-formed"
[[ $(xmllint --xpath 'string(//xmlData)' dgi-cdata-end.xml) == "$(cat cdata-end.txt)" ]] ||
  fail "envelope does not carry the payload holding ]]> unchanged"
printf 'Hola &amp; adiós' >texto.txt
"$tool" soap-envelope --kova texto.txt >kova.xml
[[ $(cat kova.xml) == *'<NS1:Add xmlns:NS1="urn:WSKovaIntf-IWSKova"><Data xsi:type="xsd:string">Hola &amp; adiós</Data></NS1:Add>'* ]] ||
  fail "kova envelope text"

# Hand-written messages: an existing header, a Body with an Id of its own,
# comments and indentation; a SOAP 1.2 envelope in a default namespace whose
# Body already carries wsu:Id.
cat >header-id-comments.xml <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<!-- before the envelope -->
<soapenv:Envelope xmlns:soapenv="http://schemas.xmlsoap.org/soap/envelope/">
  <soapenv:Header>
    <wsa:To xmlns:wsa="http://www.w3.org/2005/08/addressing">https://example.uy/ws</wsa:To>
  </soapenv:Header>
  <soapenv:Body Id="cuerpo">
    <!-- inside the body -->
    <consulta xmlns="urn:ejemplo"><rut>210000000019</rut><nombre>Ñandú &amp; Cía</nombre></consulta>
  </soapenv:Body>
</soapenv:Envelope>
XML
cat >soap12.xml <<'XML'
<Envelope xmlns="http://www.w3.org/2003/05/soap-envelope" xmlns:wsu="http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd"><Body wsu:Id="b-1"><x>1</x></Body></Envelope>
XML

signed=()
for message in dgi dgi-cdata-end kova header-id-comments soap12; do
  if "$tool" sign-soap "${key[@]}" "$message.xml" >"$message.signed.xml" 2>"$message.err"; then
    signed+=("$message.signed.xml")
  else
    fail "$message did not sign: $(cat "$message.err")"
  fi
done
verify_soap "$certs/ca.pem" "$certs/signer-cert.pem" "${signed[@]}" || failed=1
# The engine's own verifier follows the token reference as well.
for f in "${signed[@]}"; do
  "$tool" verify --trusted-pem "$certs/ca.pem" "$f" >verify.out 2>&1 || fail "quelvo-tool verify rejects $f: $(cat verify.out)"
done

# The verifiers must see a change: a tampered Body fails all three.
sed 's/210000000019/210000000027/' header-id-comments.signed.xml >tampered.xml
! verify_soap_xmlsec1 "$certs/signer-cert.pem" tampered.xml >/dev/null || fail "xmlsec1 accepts a tampered Body"
! verify_soap_jdk tampered.xml >/dev/null || fail "the JDK accepts a tampered Body"
! verify_soap_wss4j "$certs/ca.pem" tampered.xml >/dev/null || fail "WSS4J accepts a tampered Body"

# The shape: header before the Body, the new Security block last in it with
# the token then the signature, ids id-DIGITS, only a token reference as key
# information, no declaration, CR LF at the end.
for f in "${signed[@]}"; do
  text=$(cat "$f"; echo x); text=${text%x}
  header=${text%%Header>*}; body=${text%%Body*}
  [[ ${#header} -lt ${#body} ]] || fail "$f: Header not before Body"
  [[ $text =~ \<wsse:Security\ xmlns:wsse=\"[^\"]*\"\>\<wsse:BinarySecurityToken\ [^\>]*wsu:Id=\"(id-[0-9]+)\"\>[A-Za-z0-9+/=]+\</wsse:BinarySecurityToken\>\<ds:Signature\ xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"\>.*\<ds:KeyInfo\>\<wsse:SecurityTokenReference\>\<wsse:Reference\ URI=\"#([^\"]*)\"[^\>]*\>\</wsse:Reference\>\</wsse:SecurityTokenReference\>\</ds:KeyInfo\>\</ds:Signature\>\</wsse:Security\>\</[A-Za-z:-]*Header\> ]] ||
    { fail "$f: Security block shape"; continue; }
  [[ ${BASH_REMATCH[1]} == "${BASH_REMATCH[2]}" ]] || fail "$f: token reference does not name the token"
  [[ $text != *'<ds:X509Data'* && $text != *'<X509Data'* ]] || fail "$f: X509Data in the signature"
  [[ $text != '<?xml'* ]] || fail "$f: XML declaration"
  [[ $text == *$'Envelope>\r\n' ]] || fail "$f: does not end with CR LF"
done
grep -q '<ds:Reference URI="#cuerpo">' header-id-comments.signed.xml || fail "own Body Id not referenced"
grep -q '<ds:Reference URI="#b-1">' soap12.signed.xml || fail "existing wsu:Id not referenced"
grep -Eq '<SOAP-ENV:Body xmlns:wsu="[^"]*" wsu:Id="id-[0-9]+">' dgi.signed.xml || fail "dgi: Body without wsu:Id"
grep -q '<wsa:To ' header-id-comments.signed.xml || fail "existing header block lost"
grep -q '<!-- inside the body -->' header-id-comments.signed.xml || fail "comment in the Body lost"
grep -q '&lt;CFE xmlns="http://cfe.dgi.gub.uy"' dgi.signed.xml || fail "dgi: CFE not carried as escaped text"

# Bad input: a clear message and exit status 2.
printf '<a/>' >not-envelope.xml
printf '<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Header/></s:Envelope>' >no-body.xml
printf '<a>\xe9</a>' >not-utf8.txt
expect_error() {  # expect_error MESSAGE COMMAND...
  local message=$1 status=0; shift
  "$@" >out.xml 2>err.txt || status=$?
  [[ $status -eq 2 && $(cat err.txt) == *"$message"* && ! -s out.xml ]] ||
    fail "$* gave status $status and '$(cat err.txt)', expected 2 and '$message'"
}
expect_error "Invalid XML element." "$tool" sign-soap "${key[@]}" not-envelope.xml
expect_error "No XML element available." "$tool" sign-soap "${key[@]}" no-body.xml
expect_error "RSA key data expected." "$tool" sign-soap --pfx "$certs/nokey.p12" --password quelvo-test kova.xml
expect_error "Unsupported certificate public key algorithm" "$tool" sign-soap --pfx "$certs/ec.p12" --password quelvo-test kova.xml
expect_error "usage: quelvo-tool sign-soap" "$tool" sign-soap kova.xml
expect_error "An invalid character was found in text content." "$tool" soap-envelope --kova not-utf8.txt
expect_error "usage: quelvo-tool soap-envelope" "$tool" soap-envelope --dgi texto.txt

exit $failed
