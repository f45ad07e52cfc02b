# Writes signed documents for the verifier's tests into directory $1: made by
# xmlsec1 from templates, by the JDK (tests/verify/Sign.java) and by
# quelvo-tool sign. Source this file after verify-lib.sh and documents.sh;
# needs QUELVO_SOURCE_DIR and QUELVO_BINARY_DIR.

SIGNED_CERTS="$QUELVO_SOURCE_DIR/tests/fixtures/certs"
DSIG_NS="http://www.w3.org/2000/09/xmldsig#"
WSU_NS="http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd"
WSSE_NS="http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd"

# template_signature C14N SIGMETHOD DIGEST URI TRANSFORMS [PREFIX] [KEYINFO]
# An empty signature template; PREFIX is "" or "ds:".
template_signature() {
  local c14n=$1 method=$2 digest=$3 uri=$4 transforms=$5 p=${6:-} keyinfo=${7:-}
  local decl="xmlns=\"$DSIG_NS\""
  [ -n "$p" ] && decl="xmlns:${p%:}=\"$DSIG_NS\""
  [ -n "$keyinfo" ] || keyinfo="<${p}X509Data><${p}X509Certificate/></${p}X509Data>"
  printf '<%sSignature %s><%sSignedInfo>%s<%sSignatureMethod Algorithm="%s"/><%sReference URI="%s"><%sTransforms>%s</%sTransforms><%sDigestMethod Algorithm="%s"/><%sDigestValue/></%sReference></%sSignedInfo><%sSignatureValue/><%sKeyInfo>%s</%sKeyInfo></%sSignature>' \
    "$p" "$decl" "$p" "$c14n" "$p" "$method" "$p" "$uri" "$p" "$transforms" "$p" "$p" "$digest" "$p" "$p" "$p" "$p" "$p" "$keyinfo" "$p" "$p"
}

# with_template DOC TEMPLATE: the template as the document element's last child.
with_template() {
  local root_end
  root_end=$(grep -o '</[^>]*>[[:space:]]*$' "$1" | tail -1)
  sed "\$s|$root_end|$2$root_end|" "$1"
}

xmlsec1_sign() {  # TEMPLATE OUT [xmlsec1 options]
  local in=$1 out=$2
  shift 2
  xmlsec1 --sign --pkcs12 "$SIGNED_CERTS/signer.p12" --pwd quelvo-test "$@" --output "$out" "$in"
}

write_signed_corpus() {
  local d=$1 src="$1/src"
  mkdir -p "$src"
  write_test_documents "$src"
  local alg="http://www.w3.org/2000/09/xmldsig#" more="http://www.w3.org/2001/04/xmldsig-more#" enc="http://www.w3.org/2001/04/xmlenc#"
  local enveloped="<Transform Algorithm=\"${alg}enveloped-signature\"/>"

  # Default-namespace CFE: Canonical XML 1.0, RSA-SHA1, the service's shape.
  with_template "$src/cfe-default-ns.xml" "$(template_signature \
    '<CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/>' \
    "${alg}rsa-sha1" "${alg}sha1" "" "$enveloped")" >"$src/x-cfe.tmpl"
  xmlsec1_sign "$src/x-cfe.tmpl" "$d/xmlsec1-cfe.xml"

  # Prefixed envelope with CR LF: "ds:" signature, exclusive canonicalisation
  # with a prefix list, RSA-SHA256 and SHA-256.
  local inc="<ec:InclusiveNamespaces xmlns:ec=\"http://www.w3.org/2001/10/xml-exc-c14n#\" PrefixList=\"ns0 xsi\"/>"
  with_template "$src/envelope-crlf.xml" "$(template_signature \
    "<ds:CanonicalizationMethod Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\">$inc</ds:CanonicalizationMethod>" \
    "${more}rsa-sha256" "${enc}sha256" "" \
    "<ds:Transform Algorithm=\"${alg}enveloped-signature\"/><ds:Transform Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\">$inc</ds:Transform>" ds:)" \
    >"$src/x-envelope.tmpl"
  xmlsec1_sign "$src/x-envelope.tmpl" "$d/xmlsec1-envelope-exclusive.xml"

  # One element by "#id", Canonical XML 1.1, RSA-SHA384, SHA-384; the
  # signature beside the element, not inside it.
  cat >"$src/x-id.tmpl" <<DOC
<?xml version="1.0" encoding="UTF-8"?>
<Sobre xmlns:c="urn:cfe"><c:Datos Id="datos-1" xml:lang="es"><c:Monto>100.00</c:Monto><c:Nota>ñ &amp; &lt;ok&gt;</c:Nota></c:Datos>$(template_signature \
    '<CanonicalizationMethod Algorithm="http://www.w3.org/2006/12/xml-c14n11"/>' \
    "${more}rsa-sha384" "${more}sha384" "#datos-1" '<Transform Algorithm="http://www.w3.org/2006/12/xml-c14n11"/>')</Sobre>
DOC
  sed -i 's/<Reference URI=/<Reference Id="ref-1" URI=/' "$src/x-id.tmpl"
  xmlsec1_sign "$src/x-id.tmpl" "$d/xmlsec1-id.xml" --id-attr:Id urn:cfe:Datos

  # Comments in the document, Canonical XML with comments for SignedInfo,
  # RSA-SHA512: URI "" still leaves the comments out of the digest.
  { printf '<?xml version="1.0"?>\n<!-- antes -->\n<nota><!-- dentro --><a>1</a>'
    template_signature \
      '<CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315#WithComments"/>' \
      "${more}rsa-sha512" "${enc}sha512" "" "$enveloped"
    printf '</nota>\n<!-- despues -->\n'; } >"$src/x-comments.tmpl"
  xmlsec1_sign "$src/x-comments.tmpl" "$d/xmlsec1-comments.xml"

  # SOAP with WS-Security: the Body by wsu:Id, exclusive canonicalisation,
  # the key from the binary security token a token reference names.
  local token
  token=$(openssl x509 -in "$SIGNED_CERTS/signer-cert.pem" -outform DER | base64 -w0)
  cat >"$src/x-soap.tmpl" <<DOC
<?xml version="1.0" encoding="UTF-8"?>
<soapenv:Envelope xmlns:soapenv="http://schemas.xmlsoap.org/soap/envelope/" xmlns:dgi="http://dgi.gub.uy"><soapenv:Header><wsse:Security xmlns:wsse="$WSSE_NS" xmlns:wsu="$WSU_NS"><wsse:BinarySecurityToken EncodingType="http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary" ValueType="http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-x509-token-profile-1.0#X509v3" wsu:Id="X509-1">$token</wsse:BinarySecurityToken>$(template_signature \
    '<ds:CanonicalizationMethod Algorithm="http://www.w3.org/2001/10/xml-exc-c14n#"/>' \
    "${alg}rsa-sha1" "${alg}sha1" "#id-body" '<ds:Transform Algorithm="http://www.w3.org/2001/10/xml-exc-c14n#"/>' ds: \
    '<wsse:SecurityTokenReference><wsse:Reference URI="#X509-1" ValueType="http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-x509-token-profile-1.0#X509v3"/></wsse:SecurityTokenReference>')</wsse:Security></soapenv:Header><soapenv:Body xmlns:wsu="$WSU_NS" wsu:Id="id-body"><dgi:WS_eFactura.EFACRECEPCIONSOBRE><dgi:Datain><dgi:xmlData>&lt;EnvioCFE/&gt;</dgi:xmlData></dgi:Datain></dgi:WS_eFactura.EFACRECEPCIONSOBRE></soapenv:Body></soapenv:Envelope>
DOC
  xmlsec1_sign "$src/x-soap.tmpl" "$d/xmlsec1-soap-wsse.xml" --id-attr:Id http://schemas.xmlsoap.org/soap/envelope/:Body

  # The JDK's signer.
  local classes
  classes=$(verify_java_class_dir)
  java -cp "$classes" Sign "$SIGNED_CERTS/signer.p12" quelvo-test exclusive-sha256 \
    "$src/envelope-crlf.xml" "$d/jdk-envelope-exclusive.xml"
  printf '<Factura xmlns="urn:factura"><Detalle Id="det-7"><Item n="1">Café</Item></Detalle><Otro>sin firmar</Otro></Factura>' \
    >"$src/id-doc.xml"
  java -cp "$classes" Sign "$SIGNED_CERTS/signer.p12" quelvo-test id-sha512 "$src/id-doc.xml" "$d/jdk-id.xml"

  # Quelvo's own signatures: both forms of SignXml (the component form is
  # the signing action's), and the CFE and DGI envelope operations.
  local key=(--pfx "$SIGNED_CERTS/signer.p12" --password quelvo-test)
  "$QUELVO_SOURCE_DIR/bench/make-envelope.sh" 4000 >"$src/small-envelope.xml"
  "$QUELVO_BINARY_DIR/quelvo-tool" sign-cfe "${key[@]}" "$src/cfe-default-ns.xml" >"$d/quelvo-sign-cfe.xml"
  "$QUELVO_BINARY_DIR/quelvo-tool" sign-dgi "${key[@]}" "$src/small-envelope.xml" >"$d/quelvo-sign-dgi.xml"
  local doc name form
  for doc in "$src"/cfe-default-ns.xml "$src"/envelope-crlf.xml "$src"/latin1.xml "$src"/beyond-ansi.xml \
    "$src"/attributes.xml "$src"/comments-doctype.xml; do
    name=$(basename "$doc" .xml)
    for form in component stream; do
      "$QUELVO_BINARY_DIR/quelvo-tool" sign "${key[@]}" --form "$form" "$doc" >"$d/quelvo-$name-$form.xml"
    done
  done
}
