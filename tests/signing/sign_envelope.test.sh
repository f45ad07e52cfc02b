#!/usr/bin/env bash
# quelvo-tool sign-envelope on submission envelopes, unprefixed and prefixed:
# every CFE (also inside a CFE_Adenda) taken out alone verifies with xmlsec1
# and the JDK, an already signed CFE is kept, the cover gets the certificate
# and the count, nothing else of the text changes; --report and --one-line;
# every error exits 2, names the part at fault and writes nothing.
set -euo pipefail
source "$QUELVO_SOURCE_DIR/tests/verify/verify-lib.sh"
source "$QUELVO_SOURCE_DIR/tests/script-prelude.sh"
key=(--pfx "$certs/signer.p12" --password quelvo-test)
certificate=$(base64 -w0 "$certs/signer.der")
classes=$(verify_java_class_dir)

cfe() {  # cfe PREFIX TYPE TIPO NRO [EXTRA-ATTRIBUTES]
  local p=$1
  printf '  <%sCFE version="1.0"%s>\n    <%s%s>\n      <%sEncabezado>\n        <%sIdDoc><%sTipoCFE>%s</%sTipoCFE><%sSerie>A</%sSerie><%sNro>%s</%sNro></%sIdDoc>\n        <%sEmisor><%sRznSoc>Compañía Ñandú &amp; Cía</%sRznSoc></%sEmisor>\n      </%sEncabezado>\n    </%s%s>\n  </%sCFE>\n' \
    "$p" "${5:-}" "$p" "$2" "$p" "$p" "$p" "$3" "$p" "$p" "$p" "$p" "$4" "$p" "$p" "$p" "$p" "$p" "$p" "$p" "$p" "$2" "$p"
}

# Unprefixed, one CFE, an empty X509Certificate and CantCFE.
{ printf '<?xml version="1.0" encoding="UTF-8"?>\n<EnvioCFE xmlns="http://cfe.dgi.gub.uy" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" version="1.0">\n'
  printf '  <Caratula version="1.0">\n    <RutReceptor>214844360018</RutReceptor>\n    <RUCEmisor>210000000019</RUCEmisor>\n    <Idemisor>7</Idemisor>\n    <CantCFE></CantCFE>\n    <Fecha>2026-12-16T07:30:00-03:00</Fecha>\n    <X509Certificate/>\n  </Caratula>\n'
  cfe "" eTck 101 1
  printf '</EnvioCFE>\n'; } >"$work/one.xml"
# Prefixed as the tax authority's samples: DGICFE on the envelope, ns0 on
# each CFE; mixed types, CRLF line ends, no X509Certificate, an empty-element CantCFE.
{ printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<DGICFE:EnvioCFE xmlns:DGICFE="http://cfe.dgi.gub.uy" version="1.0">\r\n'
  printf '  <DGICFE:Caratula version="1.0"><DGICFE:RutReceptor>214844360018</DGICFE:RutReceptor><DGICFE:RUCEmisor>210000000019</DGICFE:RUCEmisor><DGICFE:Idemisor>7</DGICFE:Idemisor><DGICFE:CantCFE/><DGICFE:Fecha>2026-12-16T07:30:00-03:00</DGICFE:Fecha></DGICFE:Caratula>\r\n'
  cfe ns0: eFact 111 501 ' xmlns:ns0="http://cfe.dgi.gub.uy"'
  cfe ns0: eTck 101 502 ' xmlns:ns0="http://cfe.dgi.gub.uy"'
  cfe DGICFE: eRem 181 503
  printf '</DGICFE:EnvioCFE>\r\n'; } >"$work/prefixed.xml"
# A CFE_Adenda between two CFE, and a comment.
{ printf '<EnvioCFE_entreEmpresas xmlns="http://cfe.dgi.gub.uy" version="1.0">\n  <Caratula version="1.0"><RUCEmisor>210000000019</RUCEmisor><CantCFE>3</CantCFE></Caratula>\n'
  cfe "" eFact 111 1
  printf '  <!-- with an addendum -->\n  <CFE_Adenda>\n'
  cfe "" eFact 111 2
  printf '    <Adenda>Entregar en depósito 3</Adenda>\n  </CFE_Adenda>\n'
  cfe "" eBoleta 151 3
  printf '</EnvioCFE_entreEmpresas>\n'; } >"$work/adenda.xml"

# extract NAME COUNT: takes each signed CFE out of $work/NAME.signed.xml and verifies it.
extract_and_verify() {
  local name=$1 count=$2
  mkdir -p "$work/$name.parts"
  mapfile -t parts < <(java -cp "$classes" ExtractCfe "$work/$name.signed.xml" "$work/$name.parts")
  [[ ${#parts[@]} -eq $count ]] || fail "$name: ${#parts[@]} signed CFE taken out, expected $count"
  [[ ${#parts[@]} -eq 0 ]] || verify_signed "$certs/ca.pem" "${parts[@]}" || failed=1
}
stamp='[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9]Z'
for name in one prefixed adenda; do
  "$tool" sign-envelope "${key[@]}" --report "$work/$name.json" "$work/$name.xml" >"$work/$name.signed.xml" ||
    { fail "$name: sign-envelope failed"; continue; }
  grep -q "X509Certificate>$certificate</" "$work/$name.signed.xml" || fail "$name: the cover lacks the certificate"
  # Nothing but what was added differs from the input.
  perl -0pe 's{<Signature xmlns=.*?</Signature>}{}gs; s{<((?:\w+:)?TmstFirma)>\d{4}-[^<]*Z</\1>}{}g;
             s{<((?:\w+:)?X509Certificate)>[^<]*</\1>}{}g; s{<((?:\w+:)?CantCFE)>\d+</\1>}{<$1></$1>}g' \
    "$work/$name.signed.xml" >"$work/$name.stripped.xml"
  perl -0pe 's{<((?:\w+:)?X509Certificate)/>}{}g; s{<((?:\w+:)?CantCFE)(?:/>|>\d*</(?:\w+:)?CantCFE>)}{<$1></$1>}g' \
    "$work/$name.xml" >"$work/$name.expected.xml"
  cmp -s "$work/$name.stripped.xml" "$work/$name.expected.xml" ||
    fail "$name: the text outside the additions changed: $(diff "$work/$name.expected.xml" "$work/$name.stripped.xml" | head -5)"
done
extract_and_verify one 1
extract_and_verify prefixed 3
extract_and_verify adenda 3
grep -q '<CantCFE>1</CantCFE>' "$work/one.signed.xml" || fail "one: CantCFE not filled"
grep -q '<DGICFE:CantCFE>3</DGICFE:CantCFE>' "$work/prefixed.signed.xml" || fail "prefixed: CantCFE not filled"
grep -q "<DGICFE:Fecha>2026-12-16T07:30:00-03:00</DGICFE:Fecha><DGICFE:X509Certificate>$certificate</DGICFE:X509Certificate></DGICFE:Caratula>" \
  "$work/prefixed.signed.xml" || fail "prefixed: X509Certificate not added as the cover's last child"
grep -q "<ns0:eFact><ns0:TmstFirma>$stamp</ns0:TmstFirma>" "$work/prefixed.signed.xml" || fail "prefixed: ns0:eFact not stamped"
grep -q "<DGICFE:eRem><DGICFE:TmstFirma>$stamp</DGICFE:TmstFirma>" "$work/prefixed.signed.xml" || fail "prefixed: eRem not stamped"
[[ $(grep -c 'TmstFirma' "$work/adenda.signed.xml") -eq 3 ]] || fail "adenda: not three stamps"
grep -q '"index": 2, "tipo": "101", "serie": "A", "nro": "502", "digest_value": "[A-Za-z0-9+/=]\{28\}", "security_code": "[A-Za-z0-9+/]\{6\}", "already_signed": false' \
  "$work/prefixed.json" || fail "prefixed: report $(cat "$work/prefixed.json")"

# verify --per-cfe: valid for all; after a change in the second CFE's text, that one alone is named.
for name in prefixed adenda; do
  "$tool" verify --per-cfe --trusted-pem "$certs/ca.pem" "$work/$name.signed.xml" >"$work/$name.per-cfe" ||
    fail "$name: verify --per-cfe: $(cat "$work/$name.per-cfe")"
  [[ $(grep -c ': valid$' "$work/$name.per-cfe") -eq 3 ]] || fail "$name: verify --per-cfe: $(cat "$work/$name.per-cfe")"
done
sed 's|<ns0:Nro>502</ns0:Nro>|<ns0:Nro>512</ns0:Nro>|' "$work/prefixed.signed.xml" >"$work/changed.xml"
status=0
"$tool" verify --per-cfe --trusted-pem "$certs/ca.pem" "$work/changed.xml" >"$work/changed.per-cfe" || status=$?
expect_eq "verify --per-cfe of a changed CFE: exit code" "$status" 1
expect_eq "verify --per-cfe of a changed CFE" "$(cat "$work/changed.per-cfe")" "CFE 1 (Serie A, Nro 501): valid
CFE 2 (Serie A, Nro 512): invalid: digest mismatch in reference 1 (URI \"\")
CFE 3 (Serie A, Nro 503): valid"

# An already signed CFE is kept as it is and reported so.
signed_cfe=$(perl -0ne 'print $1 if m{(<CFE version="1.0">.*?</CFE>)}s' "$work/one.signed.xml")
# The same namespaces in scope as where it was signed: they are part of what it signed.
{ printf '<EnvioCFE xmlns="http://cfe.dgi.gub.uy" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" version="1.0">\n  <Caratula version="1.0"><RUCEmisor>210000000019</RUCEmisor><CantCFE/><X509Certificate>%s</X509Certificate></Caratula>\n  ' "$certificate"
  printf '%s\n' "$signed_cfe"
  cfe "" eTck 101 2
  printf '</EnvioCFE>\n'; } >"$work/resigned.xml"
"$tool" sign-envelope "${key[@]}" --report "$work/resigned.json" "$work/resigned.xml" >"$work/resigned.signed.xml" ||
  fail "resigned: sign-envelope failed"
grep -qF "$signed_cfe" "$work/resigned.signed.xml" || fail "resigned: the signed CFE changed"
grep -q '"index": 1, .*"already_signed": true' "$work/resigned.json" || fail "resigned: not reported as already signed"
grep -q '"index": 2, .*"already_signed": false' "$work/resigned.json" || fail "resigned: second CFE reported signed"
extract_and_verify resigned 2

# --one-line: one line without declaration, each CFE verifies.
"$tool" sign-envelope "${key[@]}" --one-line "$work/prefixed.xml" >"$work/oneline.signed.xml" || fail "one-line: failed"
[[ $(wc -l <"$work/oneline.signed.xml") -eq 1 ]] && ! grep -q $'\t\|\r\|<?xml' "$work/oneline.signed.xml" ||
  fail "one-line: not one line without declaration"
extract_and_verify oneline 3

# --algorithm: every CFE signed with RSA-SHA256 and SHA-256, each verifies alone.
"$tool" sign-envelope "${key[@]}" --algorithm rsa-sha256 "$work/prefixed.xml" >"$work/sha256.signed.xml" ||
  fail "rsa-sha256: failed"
[[ $(grep -o 'SignatureMethod Algorithm="http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"' "$work/sha256.signed.xml" | wc -l) -eq 3 &&
   $(grep -o 'DigestMethod Algorithm="http://www.w3.org/2001/04/xmlenc#sha256"' "$work/sha256.signed.xml" | wc -l) -eq 3 ]] ||
  fail "rsa-sha256: not every CFE signed with RSA-SHA256 and SHA-256"
extract_and_verify sha256 3

# Errors: exit code 2, the message, nothing written (neither the envelope nor the report).
sed 's/210000000019/215521750017/' "$work/one.xml" >"$work/other-rut.xml"
sed 's/<CantCFE><\/CantCFE>/<CantCFE>2<\/CantCFE>/' "$work/one.xml" >"$work/count.xml"
sed 's|<X509Certificate/>|<X509Certificate>'"$(base64 -w0 "$certs/ca.pem")"'</X509Certificate>|' "$work/one.xml" >"$work/other-cert.xml"
sed 's|502</ns0:Nro>|502</ns0:Nro|' "$work/prefixed.xml" >"$work/broken-cfe.xml"
sed 's|<eTck>|<!--|; s|</eTck>|-->|' "$work/one.xml" >"$work/no-type.xml"
printf '<EnvioCFE xmlns="http://cfe.dgi.gub.uy"><Caratula><RUCEmisor>210000000019</RUCEmisor></Caratula></EnvioCFE>' >"$work/no-cfe.xml"
printf '<?xml version="1.0"?>\n<!DOCTYPE EnvioCFE>\n<EnvioCFE><Caratula/></EnvioCFE>\n' >"$work/doctype.xml"
printf '<EnvioCFE xmlns="http://cfe.dgi.gub.uy"><Caratula>Jos\xe9</Caratula></EnvioCFE>\n' >"$work/latin1.xml"
bad() {  # bad LABEL EXPECTED_MESSAGE ARGS...
  local label=$1 message=$2 status=0
  shift 2
  rm -f "$work/bad.json"
  "$tool" sign-envelope "${key[@]}" --report "$work/bad.json" "$@" >"$work/bad.out" 2>"$work/bad.err" || status=$?
  [[ $status -eq 2 ]] || fail "$label: exit code $status, expected 2"
  [[ ! -s "$work/bad.out" && ! -e "$work/bad.json" ]] || fail "$label: wrote output"
  grep -q -e "$message" "$work/bad.err" || fail "$label: message $(cat "$work/bad.err")"
}
bad "other RUT" 'Caratula: RUCEmisor 215521750017 is not the RUT of the signing certificate (210000000019)' "$work/other-rut.xml"
bad "CantCFE differs" 'Caratula: CantCFE is 2, but the envelope holds 1 CFE' "$work/count.xml"
bad "another certificate" 'Caratula: X509Certificate holds another certificate' "$work/other-cert.xml"
bad "broken CFE" '^CFE 2: an end tag is not closed (line 15)' "$work/broken-cfe.xml"
bad "CFE without document type" '^CFE 1: the CFE has no document-type element' "$work/no-type.xml"
bad "no CFE" 'The envelope holds no CFE' "$work/no-cfe.xml"
bad "a single CFE" 'no submission envelope' "$QUELVO_SOURCE_DIR/examples/cfe.xml"
bad "document type" 'document type declaration' "$work/doctype.xml"
bad "not UTF-8" 'not UTF-8' "$work/latin1.xml"
bad "missing file" 'Cannot open file' "$work/nothere.xml"
"$tool" sign-envelope "${key[@]}" --allow-other-rut "$work/other-rut.xml" >/dev/null || fail "--allow-other-rut: refused"

exit $failed
