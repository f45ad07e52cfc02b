#!/usr/bin/env python3
"""Writes a Uruguayan CFE submission envelope (EnvioCFE with a Caratula and
many CFE documents with Spanish text) of about SIZE bytes to stdout or FILE.
Same shape as bench/envelope_generator.h; deterministic for a given seed.

    bench/make-envelope.py [--size BYTES] [--seed N] [FILE]
"""
import argparse
import random
import sys

ITEMS = ["Café molido tostado, paquete de 500 g", "Aceite de girasol refinado, botella de 1,5 L",
         "Servicio de mantenimiento técnico mensual", "Yerba mate con palo, envase de 1 kg",
         "Dulce de leche repostero, pote de 1 kg", "Reparación de equipo informático (mano de obra)",
         "Queso magro en fetas, bandeja de 200 g", "Transporte de mercadería desde Montevideo a Paysandú"]
COMPANIES = ["Distribuidora Ñandú S.A.", "Almacén El Ombú S.R.L.", "Panadería Los Álamos",
             "Ferretería Peñarol Ltda."]
CITIES = ["Montevideo", "Salto", "Paysandú", "Rivera", "Maldonado", "Tacuarembó"]


def money(cents):
    return "%d.%02d" % (cents // 100, cents % 100)


def cfe(rng, number):
    out = []
    def field(depth, name, value):
        out.append("  " * depth + "<ns0:%s>%s</ns0:%s>\n" % (name, value, name))
    def open_(depth, name):
        out.append("  " * depth + "<ns0:%s>\n" % name)
    def close(depth, name):
        out.append("  " * depth + "</ns0:%s>\n" % name)
    out.append('  <ns0:CFE xmlns:ns0="http://cfe.dgi.gub.uy" version="1.0">\n')
    open_(2, "eTck")
    field(3, "TmstFirma", "2026-12-16T07:00:00-03:00")
    open_(3, "Encabezado")
    open_(4, "IdDoc")
    for name, value in (("TipoCFE", "101"), ("Serie", "A"), ("Nro", str(number)), ("FchEmis", "2026-12-16"),
                        ("FmaPago", str(rng.randint(1, 2)))):
        field(5, name, value)
    close(4, "IdDoc")
    open_(4, "Emisor")
    field(5, "RUCEmisor", "219999830019")
    field(5, "RznSoc", rng.choice(COMPANIES))
    field(5, "CdgDGISucur", str(rng.randint(1, 9)))
    field(5, "DomFiscal", "Av. 18 de Julio %d esq. Ejido" % rng.randint(1000, 3999))
    field(5, "Ciudad", rng.choice(CITIES))
    field(5, "Departamento", rng.choice(CITIES))
    close(4, "Emisor")
    lines = rng.randint(1, 5)
    total = 0
    detail = []
    for line in range(1, lines + 1):
        quantity, price = rng.randint(1, 20), rng.randint(100, 250099)
        total += quantity * price
        detail.append("  " * 4 + "<ns0:Item>\n")
        for name, value in (("NroLinDet", str(line)), ("IndFact", "3"), ("NomItem", rng.choice(ITEMS)),
                            ("DscItem", "Artículo de góndola — código interno %d" % rng.randint(0, 99999)),
                            ("Cantidad", "%d.000" % quantity), ("UniMed", "N/A"),
                            ("PrecioUnitario", money(price)), ("MontoItem", money(quantity * price))):
            detail.append("  " * 5 + "<ns0:%s>%s</ns0:%s>\n" % (name, value, name))
        detail.append("  " * 4 + "</ns0:Item>\n")
    open_(4, "Totales")
    for name, value in (("TpoMoneda", "UYU"), ("MntNetoIVATasaBasica", money(total * 100 // 122)),
                        ("IVATasaMin", "10.000"), ("IVATasaBasica", "22.000"), ("MntTotal", money(total)),
                        ("CantLinDet", str(lines)), ("MntPagar", money(total))):
        field(5, name, value)
    close(4, "Totales")
    close(3, "Encabezado")
    open_(3, "Detalle")
    out.extend(detail)
    close(3, "Detalle")
    close(2, "eTck")
    out.append("  </ns0:CFE>\n")
    return "".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size", type=int, default=6 * 1024 * 1024)
    parser.add_argument("--seed", type=int, default=20261216)
    parser.add_argument("file", nargs="?")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    parts = ['<?xml version="1.0" encoding="UTF-8"?>\n'
             '<DGICFE:EnvioCFE xmlns:DGICFE="http://cfe.dgi.gub.uy" '
             'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" version="1.0">\n'
             '  <DGICFE:Caratula version="1.0">\n'
             '    <DGICFE:RutReceptor>214844360018</DGICFE:RutReceptor>\n'
             '    <DGICFE:RUCEmisor>219999830019</DGICFE:RUCEmisor>\n'
             '    <DGICFE:Idemisor>4711</DGICFE:Idemisor>\n'
             '    <DGICFE:CantCFE>0</DGICFE:CantCFE>\n'
             '    <DGICFE:Fecha>2026-12-16T07:00:00-03:00</DGICFE:Fecha>\n'
             '  </DGICFE:Caratula>\n']
    size = len(parts[0].encode())
    closing = "</DGICFE:EnvioCFE>\n"
    number = 0
    while size + len(closing) < args.size:
        number += 1
        block = cfe(rng, number)
        parts.append(block)
        size += len(block.encode())
    parts.append(closing)
    data = "".join(parts).encode("utf-8")
    if args.file:
        with open(args.file, "wb") as f:
            f.write(data)
    else:
        sys.stdout.buffer.write(data)


if __name__ == "__main__":
    main()
