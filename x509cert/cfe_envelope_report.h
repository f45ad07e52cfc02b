// The per-CFE report of envelope signing, and its JSON form.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quelvo {

struct TCFEReportEntry {
  int index = 0;  // from 1, in document order
  // From TipoCFE, Serie and Nro; none when the CFE has no such element.
  std::optional<std::string> tipo, serie, nro;
  std::string digestValue;   // base64, of the CFE's signature
  std::string securityCode;  // the first six characters of digestValue
  bool alreadySigned = false;
};

// {"cfe": [{"index": 1, "tipo": "111", "serie": "A", "nro": "501",
// "digest_value": "...", "security_code": "...", "already_signed": false}, ...]}
// with a final line feed; with `envelope`, the signed envelope (UTF-8) comes
// first as {"envelope": "...", "cfe": [...]}.
// `{"index": 1, "tipo": "111", "serie": "A", "nro": "501"` (null for what
// is absent): how every per-CFE JSON object begins, left open.
void AppendCFEIdentityJson(std::string& out, int index, const std::optional<std::string>& tipo,
                           const std::optional<std::string>& serie, const std::optional<std::string>& nro);

std::string CFEReportJson(const std::vector<TCFEReportEntry>& report, const std::string* envelope = nullptr);

}  // namespace quelvo
