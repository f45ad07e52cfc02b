/*
 * Writes the per-CFE report as JSON by hand. AppendCFEIdentityJson opens each object with the
 * index and identity, and CFEReportJson adds the digest, the code and the flag, closes the object
 * and wraps everything in the "cfe" array.
 */
#include "x509cert/cfe_envelope_report.h"

#include "platform/json_text.h"

namespace quelvo {

void AppendCFEIdentityJson(std::string& out, int index, const std::optional<std::string>& tipo,
                           const std::optional<std::string>& serie, const std::optional<std::string>& nro) {
  out += "{\"index\": " + std::to_string(index);
  out += ", ";
  AppendJsonNullableField(out, "tipo", tipo);
  out += ", ";
  AppendJsonNullableField(out, "serie", serie);
  out += ", ";
  AppendJsonNullableField(out, "nro", nro);
}

std::string CFEReportJson(const std::vector<TCFEReportEntry>& report, const std::string* envelope) {
  std::string out = "{";
  if (envelope) {
    AppendJsonField(out, "envelope", *envelope);
    out += ",\n";
  }
  out += "\"cfe\": [";
  for (std::size_t i = 0; i < report.size(); ++i) {
    const TCFEReportEntry& entry = report[i];
    // Each object starts on its own indented line, and every object after the first is preceded by
    // a comma.
    out += i ? ",\n  " : "\n  ";
    AppendCFEIdentityJson(out, entry.index, entry.tipo, entry.serie, entry.nro);
    out += ", ";
    AppendJsonField(out, "digest_value", entry.digestValue);
    out += ", ";
    AppendJsonField(out, "security_code", entry.securityCode);
    out += ", \"already_signed\": ";
    out += entry.alreadySigned ? "true}" : "false}";
  }
  // An empty report gives {"cfe": []} with nothing inside the brackets.
  out += report.empty() ? "]}\n" : "\n]}\n";
  return out;
}

}  // namespace quelvo
