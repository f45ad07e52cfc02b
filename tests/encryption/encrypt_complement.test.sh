#!/usr/bin/env bash
# Encrypts the fiscal complement of varied invoices with quelvo-tool and
# judges the results with independent decryptors (xmlsec1, and the openssl
# command line on the two cipher values), checks the exact element sequence,
# fresh cipher values and the answers to bad input, and reads the signing
# certificate back from a signed document.
set -euo pipefail

source "$QUELVO_SOURCE_DIR/tests/script-prelude.sh"

openssl req -x509 -newkey rsa:2048 -nodes -subj "/CN=DGI de prueba" -days 30 \
  -keyout "$work/dgi.key" -out "$work/dgi.pem" 2>/dev/null
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=EC" -days 30 \
  -keyout "$work/ec.key" -out "$work/ec.pem" 2>/dev/null

cipher_values() { grep -o '<CipherValue>[^<]*' "$1" | sed 's/<CipherValue>//'; }
hex() { od -An -v -tx1 | tr -d ' \n'; }

# The complement decrypted with the openssl command line: the data key with
# RSA PKCS #1 v1.5, then DES-EDE3-CBC with the first 8 bytes as IV.
openssl_decrypt() {
  local out=$1 d="$work/openssl"
  mkdir -p "$d"
  cipher_values "$out" | sed -n 1p | base64 -d >"$d/key.enc"
  cipher_values "$out" | sed -n 2p | base64 -d >"$d/data.enc"
  openssl pkeyutl -decrypt -pkeyopt rsa_padding_mode:pkcs1 -inkey "$work/dgi.key" -in "$d/key.enc" >"$d/key"
  [ "$(stat -c %s "$d/key")" -eq 24 ] || { echo "data key is not 24 bytes"; return; }
  head -c 8 "$d/data.enc" >"$d/iv"
  tail -c +9 "$d/data.enc" >"$d/data"
  openssl enc -d -des-ede3-cbc -K "$(hex <"$d/key")" -iv "$(hex <"$d/iv")" -in "$d/data"
}

# Documents: the complement of each (as written there, no tab or line break
# inside) and the document around it. Like `sign`, the tool takes a file
# without declaration or byte order mark to be in the ANSI code page.
declare -A complement document
complement[default-ns]='<Compl_Fiscal_Data><RUCEmisor>210000000019</RUCEmisor><Nota>Señal de ñandú &amp; cía</Nota></Compl_Fiscal_Data>'
document[default-ns]=$'<?xml version="1.0" encoding="UTF-8"?>\r\n<CFE xmlns="http://cfe.dgi.gub.uy" version="1.0">\r\n\t<eTck>\n\t\t<Emisor><RznSoc>Compañía  Ñandú</RznSoc></Emisor>\n\t</eTck>\n\t'"${complement[default-ns]}"$'\n</CFE>\n'
complement[ds-prefix]='<Compl_Fiscal_Data><A>1</A></Compl_Fiscal_Data>'
document[ds-prefix]=$'<?xml version="1.0" encoding="UTF-8"?><ns0:EnvioCFE xmlns:ns0="http://cfe.dgi.gub.uy" xmlns:ds="http://www.w3.org/2000/09/xmldsig#">\n  <ns0:Caratula>Ñ</ns0:Caratula>\n  '"${complement[ds-prefix]}"$'\n</ns0:EnvioCFE>'
complement[no-namespace]='<Compl_Fiscal_Data a="é"/>'
document[no-namespace]=$'<?xml version="1.0" encoding="utf-8"?>\n<r><x>1</x>'"${complement[no-namespace]}"'</r>'
# 40 bytes of outer XML: a whole block of padding follows.
complement[whole-blocks]='<Compl_Fiscal_Data>x</Compl_Fiscal_Data>'
document[whole-blocks]='<r xmlns="urn:r">'"${complement[whole-blocks]}"'</r>'

expected_tags() {  # $1: the default namespace in scope of the complement
  local ns=$1
  printf '%s' '<EncryptedData Type="http://www.w3.org/2001/04/xmlenc#Element" xmlns="http://www.w3.org/2001/04/xmlenc#">'
  printf '%s' '<EncryptionMethod Algorithm="http://www.w3.org/2001/04/xmlenc#tripledes-cbc"/>'
  printf '%s' '<KeyInfo xmlns="http://www.w3.org/2000/09/xmldsig#">'
  printf '%s' '<EncryptedKey Recipient="name:CERT_DGI_EFACTURA" xmlns="http://www.w3.org/2001/04/xmlenc#">'
  printf '%s' '<EncryptionMethod Algorithm="http://www.w3.org/2001/04/xmlenc#rsa-1_5"/>'
  printf '%s' '<KeyInfo xmlns="http://www.w3.org/2000/09/xmldsig#">'
  printf '%s' "<KeyName xmlns=\"$ns\">CERT_DGI_EFACTURA</KeyName></KeyInfo>"
  printf '%s' '<CipherData><CipherValue>#</CipherValue></CipherData></EncryptedKey></KeyInfo>'
  printf '%s' '<CipherData><CipherValue>#</CipherValue></CipherData></EncryptedData>'
}

for name in "${!document[@]}"; do
  in="$work/$name.xml" out="$work/$name.out.xml"
  printf '%s' "${document[$name]}" >"$in"
  "$tool" encrypt-complement --recipient "$work/dgi.pem" "$in" >"$out" || { fail "$name: did not encrypt"; continue; }

  # xmlsec1 gives back the document, equal as canonical XML to the input
  # without its declaration, tabs and line breaks.
  if xmlsec1 --decrypt --privkey-pem "$work/dgi.key" "$out" >"$work/$name.dec.xml" 2>"$work/$name.xmlsec1.log"; then
    sed '1s/^<?xml[^>]*>//' "$in" | tr -d '\t\r\n' >"$work/$name.flat.xml"
    cmp -s <(xmllint --c14n "$work/$name.dec.xml") <(xmllint --c14n "$work/$name.flat.xml") ||
      fail "$name: xmlsec1's decryption differs from the input"
  else
    fail "$name: xmlsec1 cannot decrypt"; sed 's/^/    /' "$work/$name.xmlsec1.log" | head
  fi
  [ "$(openssl_decrypt "$out")" == "${complement[$name]}" ] || fail "$name: openssl's decryption is not the complement"
  [ "$(wc -l <"$out")" -eq 0 ] || fail "$name: line breaks in the result"

  flat=$(sed -E 's/<CipherValue>[^<]*</<CipherValue>#</g' "$out")
  case $name in
    default-ns) [[ $flat == '<CFE xmlns="http://cfe.dgi.gub.uy" version="1.0"><eTck><Emisor><RznSoc>Compañía  Ñandú</RznSoc></Emisor></eTck>'"$(expected_tags http://cfe.dgi.gub.uy)"'</CFE>' ]] ||
      fail "default-ns: unexpected text: $flat" ;;
    no-namespace) [[ $flat == '<r><x>1</x>'"$(expected_tags http://www.w3.org/2001/04/xmlenc#)"'</r>' ]] ||
      fail "no-namespace: unexpected text: $flat" ;;
    ds-prefix) [[ $flat == *'<ds:KeyInfo><EncryptedKey Recipient="name:CERT_DGI_EFACTURA"><EncryptionMethod Algorithm="http://www.w3.org/2001/04/xmlenc#rsa-1_5"/><ds:KeyInfo><KeyName>CERT_DGI_EFACTURA</KeyName></ds:KeyInfo>'* ]] ||
      fail "ds-prefix: KeyInfo elements do not take the root's ds prefix: $flat" ;;
    whole-blocks) [ "$(cipher_values "$out" | sed -n 2p | base64 -d | wc -c)" -eq 56 ] ||
      fail "whole-blocks: the data cipher value is not IV, 40 bytes and a block of padding" ;;
  esac

  "$tool" encrypt-complement --recipient "$work/dgi.pem" "$in" >"$work/$name.again.xml"
  [ -z "$(comm -12 <(cipher_values "$out" | sort) <(cipher_values "$work/$name.again.xml" | sort))" ] ||
    fail "$name: a cipher value repeats between two runs"
done

# The recipient file: QUELVO_DGI_CERT, else dgi.pem in the configuration directory.
in="$work/default-ns.xml"
QUELVO_DGI_CERT="$work/dgi.pem" "$tool" encrypt-complement "$in" >"$work/setting.xml" &&
  xmlsec1 --decrypt --privkey-pem "$work/dgi.key" "$work/setting.xml" >/dev/null 2>&1 || fail "QUELVO_DGI_CERT not used"
(unset QUELVO_DGI_CERT; QUELVO_CONFIG_DIR="$work" "$tool" encrypt-complement "$in" >"$work/configdir.xml") &&
  xmlsec1 --decrypt --privkey-pem "$work/dgi.key" "$work/configdir.xml" >/dev/null 2>&1 ||
  fail "dgi.pem of the configuration directory not used"

# Bad input: exit 2, the message on stderr, nothing on stdout, the input untouched.
bad() {  # NAME EXPECTED_MESSAGE DOCUMENT [RECIPIENT]
  local name=$1 message=$2 doc="$work/bad-$1.xml" recipient=${4:-$work/dgi.pem} rc=0
  printf '%s' "$3" >"$doc"
  cp "$doc" "$doc.orig"
  "$tool" encrypt-complement --recipient "$recipient" "$doc" >"$work/bad.out" 2>"$work/bad.err" || rc=$?
  [ "$rc" -eq 2 ] || fail "$name: exit $rc"
  grep -qF "$message" "$work/bad.err" || fail "$name: message $(cat "$work/bad.err")"
  [ ! -s "$work/bad.out" ] || fail "$name: output written"
  cmp -s "$doc" "$doc.orig" || fail "$name: input changed"
}
bad grandchild 'No XML node available.' '<r><x><Compl_Fiscal_Data/></x></r>'
bad prefixed 'No XML node available.' '<c:r xmlns:c="urn:c"><c:Compl_Fiscal_Data/></c:r>'
bad missing-pem "Cannot open file \"$work/none.pem\"" '<r><Compl_Fiscal_Data/></r>' "$work/none.pem"
bad ec-pem 'Invalid Key Encryption Key (KEK) data.' '<r><Compl_Fiscal_Data/></r>' "$work/ec.pem"
bad key-only-pem 'Invalid Key Encryption Key (KEK) data.' '<r><Compl_Fiscal_Data/></r>' "$work/dgi.key"
bad not-well-formed 'XML parse error at position' '<r><Compl_Fiscal_Data></r>'

# sign-cert-text: the certificate of a signed document, exit 1 without one.
"$tool" sign --pfx "$certs/signer.p12" --password quelvo-test "$work/whole-blocks.xml" >"$work/signed.xml"
[ "$("$tool" sign-cert-text "$work/signed.xml" | tr -d '\r\n')" == "$(base64 -w0 "$certs/signer.der")" ] ||
  fail "sign-cert-text: not the signing certificate"
rc=0; "$tool" sign-cert-text "$work/whole-blocks.xml" >/dev/null 2>&1 || rc=$?
[ "$rc" -eq 1 ] || fail "sign-cert-text on an unsigned document: exit $rc"

exit $failed
