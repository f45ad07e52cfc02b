#include "x509cert/cfe_envelope_report.h"

#include <cstdio>

namespace quelvo {
namespace {

void AppendJsonString(std::string& out, const std::string& text) {
  out.push_back('"');
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      out += escape;
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

void AppendField(std::string& out, const char* name, const std::optional<std::string>& value) {
  out += ", \"";
  out += name;
  out += "\": ";
  if (value) AppendJsonString(out, *value);
  else out += "null";
}

}  // namespace

std::string CFEReportJson(const std::vector<TCFEReportEntry>& report) {
  std::string out = "{\"cfe\": [";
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
