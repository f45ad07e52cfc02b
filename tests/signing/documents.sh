# Writes the varied documents the signing tests sign into directory $1.
write_test_documents() {
  local d=$1
  mkdir -p "$d"
  # A CFE in a default namespace, UTF-8, accented text.
  cat >"$d/cfe-default-ns.xml" <<'DOC'
<?xml version="1.0" encoding="UTF-8"?>
<CFE xmlns="http://cfe.dgi.gub.uy" version="1.0">
  <eTck>
    <Encabezado><IdDoc><TipoCFE>101</TipoCFE><Serie>A</Serie><Nro>1</Nro><FchEmis>2026-12-16</FchEmis></IdDoc>
      <Emisor><RUCEmisor>219999990019</RUCEmisor><RznSoc>Compañía Ñandú &amp; Cía. "La Única"</RznSoc></Emisor>
      <Totales><TpoMoneda>UYU</TpoMoneda><MntTotal>1220.00</MntTotal></Totales>
    </Encabezado>
    <Detalle><Item><NroLinDet>1</NroLinDet><NomItem>Café &lt;especial&gt;</NomItem></Item></Detalle>
  </eTck>
</CFE>
DOC
  # A prefixed submission envelope with CR LF line ends and indentation.
  printf '%s\r\n' '<?xml version="1.0" encoding="UTF-8"?>' \
    '<ns0:EnvioCFE xmlns:ns0="http://cfe.dgi.gub.uy" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" version="1.0">' \
    '  <ns0:Caratula version="1.0">' \
    '    <ns0:RutReceptor>214844360018</ns0:RutReceptor>' \
    '    <ns0:Fecha>2026-12-16T09:00:00-03:00</ns0:Fecha>' \
    '  </ns0:Caratula>' \
    '  <ns0:CFE version="1.0"><ns0:eFact><ns0:TmstFirma>2026-12-16T09:00:00-03:00</ns0:TmstFirma></ns0:eFact></ns0:CFE>' \
    '</ns0:EnvioCFE>' >"$d/envelope-crlf.xml"
  # Already signed, with an unprefixed old signature: it is replaced.
  cat >"$d/old-signature.xml" <<'DOC'
<doc><a>1</a><Signature xmlns="http://www.w3.org/2000/09/xmldsig#"><SignedInfo/><SignatureValue>AAAA</SignatureValue></Signature></doc>
DOC
  # The root binds a prefix to the XML Signature namespace; an older prefixed signature stays.
  cat >"$d/ds-prefix.xml" <<'DOC'
<r:root xmlns:r="urn:r" xmlns:ds="http://www.w3.org/2000/09/xmldsig#"><r:v a="1" b='2'>x</r:v><ds:Signature><ds:SignedInfo/></ds:Signature></r:root>
DOC
  # Comments, processing instructions and a document type declaration.
  cat >"$d/comments-doctype.xml" <<'DOC'
<?xml version="1.0"?>
<!DOCTYPE note [<!ENTITY who "Quelvo"><!ATTLIST note kind CDATA "memo">]>
<!-- before -->
<?app setting="1"?>
<note><!-- inside --><to>&who;</to><body xml:lang="es">tab&#9;line&#10;end</body></note>
<!-- after -->
DOC
  # Attribute values with line breaks, tabs and references; no declaration.
  printf '<m x="a\tb\nc" y="&#13;&amp;&lt;&quot;" z=">"><![CDATA[<raw> & ]]>\n<e/></m>\n' >"$d/attributes.xml"
  # ISO-8859-1 bytes, declared.
  printf '<?xml version="1.0" encoding="ISO-8859-1"?>\n<factura><cliente>Jos\xe9 Mar\xeda Pe\xf1a</cliente><nota>a\xf1o \xa9</nota></factura>\n' \
    >"$d/latin1.xml"
  # Characters the ANSI code page lacks.
  cat >"$d/beyond-ansi.xml" <<'DOC'
<?xml version="1.0" encoding="UTF-8"?>
<doc lang="ru"><t attr="Ж">Привет, 😀 €</t></doc>
DOC
}
