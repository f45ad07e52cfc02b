// quelvo-tool store-list: the common names that cargo_combo_certificados
// puts into its list, one a line.
#include <cstdio>
#include <stdexcept>

#include "platform/unicode.h"
#include "tools/command.h"
#include "x509cert/x509_certificate.h"

namespace quelvo::tool {
namespace {

// Takes no operands, and the first one given is named in the usage error.
int RunStoreList(const Arguments& args) {
  if (!args.Operands().empty()) args.Fail("unexpected argument " + args.Operands()[0]);
  TX509Certificate certificate;
  // The combo box serves only as the list that cargo_combo_certificados fills; --vigentes and --pk
  // are passed straight through as its two filters.
  TComboBox combo;
  certificate.cargo_combo_certificados(combo, args.Has("--vigentes"), args.Has("--pk"));
  // Each item is converted to UTF-8 and printed on its own line, in the order the combo holds
  // them.
  for (const std::u16string& item : combo.Items()) std::printf("%s\n", Utf16ToUtf8(item).c_str());
  return kExitSuccess;
}

const Registrar store_list({"store-list", "[--vigentes] [--pk]",
                            "Lists the common names of the personal certificate store (QUELVO_CERT_STORE), "
                            "one a line: only valid ones with --vigentes, only those with a private key with --pk.",
                            {{"--vigentes", nullptr}, {"--pk", nullptr}}, RunStoreList});

}  // namespace
}  // namespace quelvo::tool
