#include "x509cert/cfe_envelope_report.h"

#include "platform/json_text.h"

namespace quelvo {
namespace {

void AppendField(std::string& out, const char* name, const std::optional<std::string>& value) {
  out += ", \"";
  out += name;
  out += "\": ";
  if (value) AppendJsonString(out, *value);
  else out += "null";
}

}  // namespace

std::string CFEReportJson(const std::vector<TCFEReportEntry>& report, const std::string* envelope) {
  std::string out = "{";
  if (envelope) {
    AppendJsonField(out, "envelope", *envelope);
    out += ",\n";
  }
  out += "\"cfe\": [";
  for (std::size_t i = 0; i < report.size(); ++i) {
    const TCFEReportEntry& entry = report[i];
    out += i ? ",\n  " : "\n  ";
    out += "{\"index\": " + std::to_string(entry.index);
    AppendField(out, "tipo", entry.tipo);
    AppendField(out, "serie", entry.serie);
    AppendField(out, "nro", entry.nro);
    AppendField(out, "digest_value", entry.digestValue);
    AppendField(out, "security_code", entry.securityCode);
    out += ", \"already_signed\": ";
    out += entry.alreadySigned ? "true}" : "false}";
  }
  out += report.empty() ? "]}\n" : "\n]}\n";
  return out;
}

}  // namespace quelvo
