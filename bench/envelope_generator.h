// Generates a Uruguayan CFE submission envelope (EnvioCFE with a Caratula and
// many CFE documents with Spanish text) of about a requested size, for
// benchmarks and tests. Deterministic: the same size gives the same bytes.
// bench/make-envelope.py writes the same shape from the command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quelvo::bench {

// Each Generate call appends CFE elements to a fixed header until the size target is reached,
// drawing every varying value from the state_ generator; a second call on the same object
// continues from the advanced state, so only a fresh generator with the same seed repeats the
// bytes.
class EnvelopeGenerator {
 public:
  explicit EnvelopeGenerator(std::uint32_t seed = 20261216) : state_(seed) {}

  // UTF-8 bytes with an XML declaration, indented with two spaces per level.
  std::string Generate(std::size_t approximate_bytes) {
    std::string out;
    // The loop stops only once the size passes the target, so the result runs past
    // approximate_bytes by less than one CFE; the extra reserve is headroom for that overshoot.
    out.reserve(approximate_bytes + 8192);
    out +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<DGICFE:EnvioCFE xmlns:DGICFE=\"http://cfe.dgi.gub.uy\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"1.0\">\n"
        "  <DGICFE:Caratula version=\"1.0\">\n"
        "    <DGICFE:RutReceptor>214844360018</DGICFE:RutReceptor>\n"
        "    <DGICFE:RUCEmisor>219999830019</DGICFE:RUCEmisor>\n"
        "    <DGICFE:Idemisor>4711</DGICFE:Idemisor>\n"
        "    <DGICFE:CantCFE>0</DGICFE:CantCFE>\n"
        "    <DGICFE:Fecha>2026-12-16T07:00:00-03:00</DGICFE:Fecha>\n"
        "  </DGICFE:Caratula>\n";
    const std::string closing = "</DGICFE:EnvioCFE>\n";
    int number = 0;
    while (out.size() + closing.size() < approximate_bytes) AppendCfe(out, ++number);
    out += closing;
    return out;
  }

 private:
  static constexpr const char* kItems[] = {
      "Café molido tostado, paquete de 500 g",
      "Aceite de girasol refinado, botella de 1,5 L",
      "Servicio de mantenimiento técnico mensual",
      "Yerba mate con palo, envase de 1 kg",
      "Dulce de leche repostero, pote de 1 kg",
      "Reparación de equipo informático (mano de obra)",
      "Queso magro en fetas, bandeja de 200 g",
      "Transporte de mercadería desde Montevideo a Paysandú",
  };
  static constexpr const char* kCompanies[] = {
      "Distribuidora Ñandú S.A.", "Almacén El Ombú S.R.L.", "Panadería Los Álamos", "Ferretería Peñarol Ltda.",
  };
  static constexpr const char* kCities[] = {"Montevideo", "Salto", "Paysandú", "Rivera", "Maldonado", "Tacuarembó"};

  std::uint32_t Next() {
    // Linear congruential step modulo 2^32 through unsigned wrap-around.
    state_ = state_ * 1664525u + 1013904223u;
    // The low bits of a power-of-two-modulus generator repeat with short periods, so they are
    // dropped before the value is reduced with %.
    return state_ >> 8;
  }
  template <std::size_t N>
  const char* Pick(const char* const (&list)[N]) {
    // Each Pick consumes exactly one Next, like every other random field, so the order of calls in
    // AppendCfe fixes the output; reordering them changes every later byte.
    return list[Next() % N];
  }

  // The value goes in unescaped; the lists and numbers used here contain no < or &.
  static void Field(std::string& out, int depth, const char* name, const std::string& value) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += "<ns0:";
    out += name;
    out += '>';
    out += value;
    out += "</ns0:";
    out += name;
    out += ">\n";
  }
  static void Open(std::string& out, int depth, const char* name) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += "<ns0:";
    out += name;
    out += ">\n";
  }
  static void Close(std::string& out, int depth, const char* name) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += "</ns0:";
    out += name;
    out += ">\n";
  }
  // Cents to a decimal string with two places: 12345 gives "123.45" and 1205 gives "12.05", the
  // padding supplying the zero.
  static std::string Money(std::uint32_t cents) {
    return std::to_string(cents / 100) + "." + (cents % 100 < 10 ? "0" : "") + std::to_string(cents % 100);
  }

  void AppendCfe(std::string& out, int number) {
    out += "  <ns0:CFE xmlns:ns0=\"http://cfe.dgi.gub.uy\" version=\"1.0\">\n";
    Open(out, 2, "eTck");
    Field(out, 3, "TmstFirma", "2026-12-16T07:00:00-03:00");
    Open(out, 3, "Encabezado");
    Open(out, 4, "IdDoc");
    Field(out, 5, "TipoCFE", "101");
    Field(out, 5, "Serie", "A");
    Field(out, 5, "Nro", std::to_string(number));
    Field(out, 5, "FchEmis", "2026-12-16");
    Field(out, 5, "FmaPago", std::to_string(1 + Next() % 2));
    Close(out, 4, "IdDoc");
    Open(out, 4, "Emisor");
    Field(out, 5, "RUCEmisor", "219999830019");
    Field(out, 5, "RznSoc", Pick(kCompanies));
    Field(out, 5, "CdgDGISucur", std::to_string(1 + Next() % 9));
    Field(out, 5, "DomFiscal", "Av. 18 de Julio " + std::to_string(1000 + Next() % 3000) + " esq. Ejido");
    Field(out, 5, "Ciudad", Pick(kCities));
    Field(out, 5, "Departamento", Pick(kCities));
    Close(out, 4, "Emisor");
    // All sums are in cents: at most 5 lines of 20 × 250099 give 25009900, so total * 100 on the
    // net line (2500990000) still fits in 32 bits.
    std::uint32_t lines = 1 + Next() % 5, total = 0;
    // Items go to a separate buffer because Totales are written before Detalle yet need the sum of
    // all items.
    std::string detail;
    for (std::uint32_t line = 1; line <= lines; ++line) {
      std::uint32_t quantity = 1 + Next() % 20, price = 100 + Next() % 250000;
      total += quantity * price;
      Open(detail, 4, "Item");
      Field(detail, 5, "NroLinDet", std::to_string(line));
      Field(detail, 5, "IndFact", "3");
      Field(detail, 5, "NomItem", Pick(kItems));
      Field(detail, 5, "DscItem", "Artículo de góndola — código interno " + std::to_string(Next() % 100000));
      Field(detail, 5, "Cantidad", std::to_string(quantity) + ".000");
      Field(detail, 5, "UniMed", "N/A");
      Field(detail, 5, "PrecioUnitario", Money(price));
      Field(detail, 5, "MontoItem", Money(quantity * price));
      Close(detail, 4, "Item");
    }
    Open(out, 4, "Totales");
    Field(out, 5, "TpoMoneda", "UYU");
    // Net amount at the basic rate, rounded down: a total of 12200 cents gives 10000, written
    // "100.00".
    Field(out, 5, "MntNetoIVATasaBasica", Money(total * 100 / 122));
    Field(out, 5, "IVATasaMin", "10.000");
    Field(out, 5, "IVATasaBasica", "22.000");
    Field(out, 5, "MntTotal", Money(total));
    Field(out, 5, "CantLinDet", std::to_string(lines));
    Field(out, 5, "MntPagar", Money(total));
    Close(out, 4, "Totales");
    Close(out, 3, "Encabezado");
    Open(out, 3, "Detalle");
    out += detail;
    Close(out, 3, "Detalle");
    Close(out, 2, "eTck");
    out += "  </ns0:CFE>\n";
  }

  std::uint32_t state_;
};

}  // namespace quelvo::bench
