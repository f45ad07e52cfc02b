#!/usr/bin/env bash
# The operation routes through lighttpd and curl: each answers what the
# matching quelvo-tool command writes, byte for byte, and xmlsec1 accepts the
# signed answers as received; the choice among company keys (header,
# RUCEmisor, a location that pins its key over the header) and its errors;
# /health for a good, an expired and a wrongly configured key.
source "$QUELVO_SOURCE_DIR/tests/e2e/lib.sh"
source "$QUELVO_SOURCE_DIR/tests/verify/verify-lib.sh"
certs="$QUELVO_SOURCE_DIR/tests/fixtures/certs"
tool="$QUELVO_BINARY_DIR/quelvo-tool"
PINNED_LOCATIONS="/acme=acme" QUELVO_TRUSTED_PEM="$certs/ca.pem" e2e_start
w=$E2E_WORK_DIR
base=${E2E_URL%/quelvo}

# The default key (RUT 210000000019), company "acme" (RUT 210000000027),
# a key whose certificate has expired and one with a wrong password.
printf 'FILENAME=%s\r\nPASSWORD=quelvo-test\r\n' "$certs/signer.p12" >"$E2E_CONFIG_DIR/Firma.cfg"
openssl pkcs12 -export -in "$certs/twin.pem" -inkey "$certs/twin.key" -passout pass:acme-pass -out "$w/acme.p12"
openssl pkcs12 -export -in "$certs/expired.pem" -inkey "$certs/expired.key" -passout pass:old -out "$w/expired.p12"
echo acme-pass | QUELVO_CONFIG_DIR=$E2E_CONFIG_DIR "$tool" key add acme --pfx "$w/acme.p12" --password-file - >/dev/null
QUELVO_CONFIG_DIR=$E2E_CONFIG_DIR "$tool" key add expired --pfx "$w/expired.p12" --password old >/dev/null
printf 'FILENAME=%s\r\nPASSWORD=wrong\r\n' "$certs/signer.p12" >"$E2E_CONFIG_DIR/keys/broken.cfg"

cfe="$QUELVO_SOURCE_DIR/examples/cfe.xml"
cat >"$w/acme-cfe.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<CFE xmlns="http://cfe.dgi.gub.uy" version="1.0"><eFact><Encabezado><IdDoc><TipoCFE>111</TipoCFE></IdDoc>
<Emisor><RUCEmisor> 210000000027 </RUCEmisor><RznSoc>Acme</RznSoc></Emisor></Encabezado></eFact></CFE>
XML

# post ROUTE FILE [CURL ARGS]: the body (as $type, default application/xml)
# to $w/answer, the headers to $w/head; prints the status.
post() {
  local route=$1 file=$2; shift 2
  curl -s --max-time 30 -D "$w/head" -o "$w/answer" -w '%{http_code}' -H "Content-Type: ${type:-application/xml}" \
    --data-binary "@$file" "$@" "$E2E_URL$route"
}
header() { sed -n "s/^$1: //Ip" "$w/head" | tr -d '\r'; }
signer_of() { tr -d '\r\n' <"$1" | sed -n 's/.*<X509Certificate>\([^<]*\)<.*/\1/p'; }
cert_base64() { openssl x509 -in "$1" -outform DER | base64 -w0; }
stamp() { sed -n 's/.*<TmstFirma>\([^<]*\)<.*/\1/p' "$1"; }
key_args=(--pfx "$certs/signer.p12" --password quelvo-test)

# /cfe against sign-cfe: the stamp is the only difference, so the two are
# made within one second when the machine allows (tried five times), and
# compared exactly then; else without the stamp and the values it changes.
without_stamp() { sed -E 's/(<TmstFirma>|<DigestValue>|<SignatureValue>)[^<]*/\1/g' "$1"; }
for attempt in 1 2 3 4 5; do
  status=$(post /cfe "$cfe")
  "$tool" sign-cfe "${key_args[@]}" "$cfe" >"$w/tool-cfe.xml"
  [ "$(stamp "$w/answer")" == "$(stamp "$w/tool-cfe.xml")" ] && break
done
cp "$w/answer" "$w/route-cfe.xml"
e2e_expect "/cfe signs" "200 application/xml; charset=utf-8" "$status $(header Content-Type)"
if [ "$(stamp "$w/route-cfe.xml")" == "$(stamp "$w/tool-cfe.xml")" ]; then
  e2e_expect "/cfe answers what sign-cfe writes" "same" "$(cmp -s "$w/route-cfe.xml" "$w/tool-cfe.xml" && echo same)"
else
  e2e_expect "/cfe answers what sign-cfe writes, but for the stamp" "same" \
    "$(cmp -s <(without_stamp "$w/route-cfe.xml") <(without_stamp "$w/tool-cfe.xml") && echo same)"
fi
digest=$(sed -n 's/.*<DigestValue>\([^<]*\)<.*/\1/p' "$w/route-cfe.xml")
e2e_expect "/cfe gives the digest and the security code" "$digest ${digest:0:6}" \
  "$(header Quelvo-Digest-Value) $(header Quelvo-Security-Code)"
e2e_expect "xmlsec1 accepts the /cfe answer as received" "verified" \
  "$(verify_signed_xmlsec1 "$certs/ca.pem" "$w/route-cfe.xml" >&2 && echo verified)"

post /dgi "$cfe" >/dev/null
cp "$w/answer" "$w/route-dgi.xml"
"$tool" sign-dgi "${key_args[@]}" "$cfe" >"$w/tool-dgi.xml"
e2e_expect "/dgi answers what sign-dgi writes" "same" "$(cmp -s "$w/route-dgi.xml" "$w/tool-dgi.xml" && echo same)"
e2e_expect "xmlsec1 accepts the /dgi answer as received" "verified" \
  "$(verify_signed_xmlsec1 "$certs/ca.pem" "$w/route-dgi.xml" >&2 && echo verified)"

action=WS_eFactura.EFACRECEPCIONSOBRE
post "/soap/dgi?action=$action&xmlns=http%3A%2F%2Fdgi.gub.uy" "$cfe" >/dev/null
cp "$w/answer" "$w/route-soap.xml"
"$tool" soap-envelope --dgi --action "$action" --xmlns http://dgi.gub.uy "$cfe" >"$w/envelope.xml"
"$tool" sign-soap "${key_args[@]}" "$w/envelope.xml" >"$w/tool-soap.xml"
# The message's ids are random, and with them the digest and the signature.
without_ids() {
  sed -E 's/"(#?)id-[0-9]+"/"\1id"/g; s/(<ds:(DigestValue|SignatureValue)>)[^<]*/\1/g' "$1"
}
e2e_expect "/soap/dgi answers what soap-envelope and sign-soap write, but for the random ids" "same" \
  "$(cmp -s <(without_ids "$w/route-soap.xml") <(without_ids "$w/tool-soap.xml") && echo same)"
e2e_expect "xmlsec1 accepts the /soap/dgi answer as received" "verified" \
  "$(verify_soap_xmlsec1 "$certs/signer-cert.pem" "$w/route-soap.xml" >&2 && echo verified)"
e2e_expect "/soap/dgi refuses an action that would write markup" "400" \
  "$(post '/soap/dgi?action=a%3E%3Cb' "$cfe")"
e2e_expect "/soap/dgi needs an action" "400" "$(post /soap/dgi "$cfe")"

# /verify against verify --json; a changed signed text is reported invalid.
status=$(post /verify "$w/route-cfe.xml")
"$tool" verify --json --trusted-pem "$certs/ca.pem" "$w/route-cfe.xml" >"$w/tool-verify.json" || true
e2e_expect "/verify answers what verify --json prints" "200 same" \
  "$status $(cmp -s "$w/answer" "$w/tool-verify.json" && echo same)"
e2e_expect "/verify names the signer" '{"valid": true "trusted": true "rut": "210000000019"' \
  "$(head -c 15 "$w/answer" | tr -d ,) $(grep -o '"trusted": [a-z]*' "$w/answer") $(grep -o '"rut": "[0-9]*"' "$w/answer")"
sed 's/Compañía Ñandú/Compañía Ñandu/' "$w/route-cfe.xml" >"$w/changed.xml"
e2e_expect "/verify reports a changed document invalid, with status 200" '200 {"valid": false' \
  "$(post /verify "$w/changed.xml") $(head -c 16 "$w/answer" | tr -d ,)"
e2e_expect "/verify refuses what does not parse" "400" "$(printf '<a>' >"$w/bad.xml"; post /verify "$w/bad.xml")"

# /envelope against sign-envelope (but for the stamps and what they change);
# its JSON form; /verify?per-cfe=1 against verify --per-cfe --json, which
# names the one CFE changed after signing.
cat >"$w/envio.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<DGICFE:EnvioCFE xmlns:DGICFE="http://cfe.dgi.gub.uy" version="1.0">
  <DGICFE:Caratula version="1.0"><DGICFE:RUCEmisor>210000000019</DGICFE:RUCEmisor><DGICFE:CantCFE/></DGICFE:Caratula>
  <ns0:CFE xmlns:ns0="http://cfe.dgi.gub.uy" version="1.0"><ns0:eTck><ns0:Encabezado><ns0:IdDoc><ns0:TipoCFE>101</ns0:TipoCFE><ns0:Serie>A</ns0:Serie><ns0:Nro>1</ns0:Nro></ns0:IdDoc></ns0:Encabezado></ns0:eTck></ns0:CFE>
  <ns0:CFE xmlns:ns0="http://cfe.dgi.gub.uy" version="1.0"><ns0:eFact><ns0:Encabezado><ns0:IdDoc><ns0:TipoCFE>111</ns0:TipoCFE><ns0:Serie>A</ns0:Serie><ns0:Nro>2</ns0:Nro></ns0:IdDoc></ns0:Encabezado></ns0:eFact></ns0:CFE>
</DGICFE:EnvioCFE>
XML
status=$(post /envelope "$w/envio.xml")
cp "$w/answer" "$w/route-envio.xml"
"$tool" sign-envelope "${key_args[@]}" "$w/envio.xml" >"$w/tool-envio.xml"
without_stamps() { sed -E 's/(TmstFirma>|<DigestValue>|<SignatureValue>)[^<]*/\1/g' "$1"; }
e2e_expect "/envelope answers what sign-envelope writes, but for the stamps" "200 same" \
  "$status $(cmp -s <(without_stamps "$w/route-envio.xml") <(without_stamps "$w/tool-envio.xml") && echo same)"
e2e_expect "/envelope signs every CFE" "2" "$(grep -o '<Signature ' "$w/route-envio.xml" | wc -l)"
status=$(post /envelope "$w/envio.xml" -H 'Accept: application/json')
e2e_expect "/envelope in JSON: the envelope and the report" '200 application/json "index": 2 "security_code"' \
  "$status $(header Content-Type) $(grep -o '"index": 2' "$w/answer") $(grep -o '"security_code"' "$w/answer" | head -1)"
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(len(d["cfe"]), "<Signature " in d["envelope"])' "$w/answer" \
  >"$w/json-check" 2>&1
e2e_expect "/envelope's JSON parses" "2 True" "$(cat "$w/json-check")"
sed 's|<ns0:Nro>2</ns0:Nro>|<ns0:Nro>3</ns0:Nro>|' "$w/route-envio.xml" >"$w/changed-envio.xml"
status=$(post '/verify?per-cfe=1' "$w/changed-envio.xml")
"$tool" verify --per-cfe --json --trusted-pem "$certs/ca.pem" "$w/changed-envio.xml" >"$w/tool-per-cfe.json" || true
e2e_expect "/verify?per-cfe=1 answers what verify --per-cfe --json prints" "200 same" \
  "$status $(cmp -s "$w/answer" "$w/tool-per-cfe.json" && echo same)"
e2e_expect "/verify?per-cfe=1 names the changed CFE" '"valid": true "valid": false' \
  "$(grep -o '"nro": "[0-9]", "valid": [a-z]*' "$w/answer" | sed 's/"nro": "[0-9]", //' | tr '\n' ' ' | sed 's/ $//')"

# ?algorithm= on the signing routes, as --algorithm on the commands.
status=$(post '/cfe?algorithm=rsa-sha256' "$cfe")
e2e_expect "/cfe?algorithm=rsa-sha256 signs with RSA-SHA256 and SHA-256" "200 1 1" \
  "$status $(grep -c 'xmldsig-more#rsa-sha256' "$w/answer") $(grep -c 'xmlenc#sha256' "$w/answer")"
e2e_expect "xmlsec1 accepts the RSA-SHA256 answer" "verified" \
  "$(verify_signed_xmlsec1 "$certs/ca.pem" "$w/answer" >&2 && echo verified)"
e2e_expect "an unknown algorithm is a 400 and nothing is signed" \
  '400 unknown algorithm "rsa-md5": algorithm= is rsa-sha1, rsa-sha256, rsa-sha384 or rsa-sha512. Nothing was signed.' \
  "$(post '/envelope?algorithm=rsa-md5' "$w/envio.xml") $(cat "$w/answer")"

# /complement against encrypt-complement: the cipher values are random, so
# both are decrypted by xmlsec1 and compared.
openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=DGI -days 30 -keyout "$w/dgi.key" -out "$E2E_CONFIG_DIR/dgi.pem" 2>/dev/null
sed 's|</eTck>|</eTck><Compl_Fiscal_Data><RUTEmisor>210000000019</RUTEmisor></Compl_Fiscal_Data>|' "$cfe" >"$w/invoice.xml"
status=$(post /complement "$w/invoice.xml")
cp "$w/answer" "$w/route-complement.xml"
"$tool" encrypt-complement --recipient "$E2E_CONFIG_DIR/dgi.pem" "$w/invoice.xml" >"$w/tool-complement.xml"
decrypt() { xmlsec1 --decrypt --privkey-pem "$w/dgi.key" "$1" 2>/dev/null; }
e2e_expect "/complement encrypts as encrypt-complement does" "200 same" \
  "$status $(cmp -s <(decrypt "$w/route-complement.xml") <(decrypt "$w/tool-complement.xml") &&
    [ -n "$(decrypt "$w/route-complement.xml")" ] && echo same)"
e2e_expect "/complement of a document without the complement is a 400" "400 No XML node available." \
  "$(post /complement "$cfe") $(cat "$w/answer")"

# Errors of the document and of the request.
printf '<a>' >"$w/bad.xml"
e2e_expect "a document that does not parse is a 400 with the parser's reason" "400 text/plain; charset=utf-8" \
  "$(post /cfe "$w/bad.xml") $(header Content-Type)"
e2e_expect "a form body is no document" "415" "$(type=application/x-www-form-urlencoded post /cfe "$cfe")"
e2e_expect "the routes take POST only" "405 POST" \
  "$(curl -s -o /dev/null -D "$w/head" -w '%{http_code}' "$E2E_URL/cfe") $(header Allow)"

# The key: by header, by RUCEmisor, pinned by the location over the header.
post /cfe "$cfe" -H 'Quelvo-Key: acme' >/dev/null
e2e_expect "Quelvo-Key chooses the company key" "$(cert_base64 "$certs/twin.pem")" "$(signer_of "$w/answer")"
post /dgi "$w/acme-cfe.xml" >/dev/null
e2e_expect "without a name, the RUCEmisor chooses the company key" "$(cert_base64 "$certs/twin.pem")" \
  "$(signer_of "$w/answer")"
post /cfe "$w/acme-cfe.xml" -H 'Quelvo-Key: broken' >/dev/null
e2e_expect "a named key wins over the RUCEmisor" "500" "$(post /cfe "$w/acme-cfe.xml" -H 'Quelvo-Key: broken')"
status=$(curl -s --max-time 30 -o "$w/answer" -w '%{http_code}' -H 'Content-Type: application/xml' \
  -H 'Quelvo-Key: broken' --data-binary "@$cfe" "$base/acme/cfe")
e2e_expect "a pinned location signs with its key whatever the header names" \
  "200 $(cert_base64 "$certs/twin.pem")" "$status $(signer_of "$w/answer")"
for name in nobody 'a/b' '..' '../Firma'; do
  e2e_expect "the key name '$name' is refused and nothing is signed" "400 0" \
    "$(post /cfe "$cfe" -H "Quelvo-Key: $name") $(grep -c '<Signature' "$w/answer")"
done
e2e_expect "an unknown key is named in the answer" 'There is no key "nobody" (header Quelvo-Key). Nothing was signed.' \
  "$(post /cfe "$cfe" -H 'Quelvo-Key: nobody' >/dev/null; cat "$w/answer")"
e2e_expect "a key file with a wrong password" '500 Key "broken": No se pudo cargar PFX' \
  "$(post /cfe "$cfe" -H 'Quelvo-Key: broken') $(cat "$w/answer")"
e2e_expect "Firmar honours the named key too" "$(cert_base64 "$certs/twin.pem" | cut -c1-64)" \
  "$(post /Firmar "$cfe" -H 'Quelvo-Key: acme' >/dev/null; signer_of "$w/answer" | cut -c1-64)"

# /health
health() { curl -s --max-time 30 -o "$w/health" -w '%{http_code}' "$@"; }
e2e_expect "/health with the default key" '200 "ok": true "rut": "210000000019"' \
  "$(health "$E2E_URL/health") $(grep -o '"ok": [a-z]*' "$w/health") $(grep -o '"rut": "[0-9]*"' "$w/health")"
e2e_expect "/health with an expired certificate" '503 "problem": "the certificate expired on 2020-01-01T00:00:00Z"' \
  "$(health -H 'Quelvo-Key: expired' "$E2E_URL/health") $(grep -o '"problem": "[^"]*"' "$w/health")"
e2e_expect "/health with a wrong password" '503 "problem": "No se pudo cargar PFX"' \
  "$(health -H 'Quelvo-Key: broken' "$E2E_URL/health") $(grep -o '"problem": "[^"]*"' "$w/health")"
e2e_expect "/health never shows a password" "0" "$(health "$E2E_URL/health?all=1" >/dev/null; grep -c -e quelvo-test -e acme-pass -e wrong "$w/health")"
e2e_expect "/health?all=1 lists every key and fails with one" "503 4" \
  "$(health "$E2E_URL/health?all=1") $(grep -c '"key": ' "$w/health")"
e2e_expect "/health of a pinned location" '200 "key": "acme"' \
  "$(health "$base/acme/health?all=1") $(grep -o '"key": "[a-z]*"' "$w/health" | sort -u | tr '\n' ' ' | sed 's/ $//')"
e2e_expect "/health takes GET only" "405 GET" \
  "$(curl -s -o /dev/null -D "$w/head" -w '%{http_code}' -d x "$E2E_URL/health") $(header Allow)"

e2e_finish
