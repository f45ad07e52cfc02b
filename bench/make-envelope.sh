#!/usr/bin/env bash
# Writes a CFE submission envelope of about SIZE bytes (default 6 MB) to
# stdout: a cover ("Caratula") and e-invoices with items, each indented.
#   bench/make-envelope.sh [SIZE]
set -euo pipefail
size=${1:-6000000}
awk -v size="$size" 'BEGIN {
  printf "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
  printf "<EnvioCFE xmlns=\"http://cfe.dgi.gub.uy\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"1.0\">\n"
  printf "  <Caratula version=\"1.0\">\n    <RutReceptor>214844360018</RutReceptor>\n    <RUCEmisor>215521750017</RUCEmisor>\n"
  printf "    <Idemisor>%d</Idemisor>\n    <CantCFE>%d</CantCFE>\n    <Fecha>2026-12-16T07:30:00-03:00</Fecha>\n  </Caratula>\n", 1, 0
  total = 400; n = 0
  while (total < size) {
    n++
    s = sprintf("  <CFE version=\"1.0\">\n    <eFact>\n      <TmstFirma>2026-12-16T07:30:%02d-03:00</TmstFirma>\n", n % 60)
    s = s sprintf("      <Encabezado>\n        <IdDoc>\n          <TipoCFE>111</TipoCFE>\n          <Serie>A</Serie>\n          <Nro>%d</Nro>\n          <FchEmis>2026-12-16</FchEmis>\n          <FmaPago>1</FmaPago>\n        </IdDoc>\n", n)
    s = s "        <Emisor>\n          <RUCEmisor>215521750017</RUCEmisor>\n          <RznSoc>Comercial Ejemplo S.A. &amp; C\303\255a</RznSoc>\n          <DomFiscal>Av. 18 de Julio 1234</DomFiscal>\n          <Ciudad>Montevideo</Ciudad>\n        </Emisor>\n"
    s = s sprintf("        <Receptor>\n          <TipoDocRecep>2</TipoDocRecep>\n          <CodPaisRecep>UY</CodPaisRecep>\n          <DocRecep>2%011d</DocRecep>\n          <RznSocRecep>Cliente N\302\272 %d</RznSocRecep>\n        </Receptor>\n", n, n)
    s = s sprintf("        <Totales>\n          <TpoMoneda>UYU</TpoMoneda>\n          <MntNetoIVATasaBasica>%d.00</MntNetoIVATasaBasica>\n          <MntTotal>%d.22</MntTotal>\n          <CantLinDet>3</CantLinDet>\n        </Totales>\n      </Encabezado>\n      <Detalle>\n", n * 3, n * 3)
    for (i = 1; i <= 3; i++)
      s = s sprintf("        <Item>\n          <NroLinDet>%d</NroLinDet>\n          <IndFact>3</IndFact>\n          <NomItem>Art\303\255culo %d-%d &lt;caja&gt;</NomItem>\n          <Cantidad>%d</Cantidad>\n          <UniMed>N/A</UniMed>\n          <PrecioUnitario>%d.50</PrecioUnitario>\n          <MontoItem>%d.50</MontoItem>\n        </Item>\n", i, n, i, i, n, n * i)
    s = s "      </Detalle>\n    </eFact>\n  </CFE>\n"
    printf "%s", s
    total += length(s)
  }
  printf "</EnvioCFE>\n"
}'
