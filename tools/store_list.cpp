// quelvo-tool store-list: the common names that cargo_combo_certificados
// puts into its list, one a line.
#include <cstdio>
#include <stdexcept>

#include "platform/unicode.h"
#include "tools/command.h"
#include "x509cert/x509_certificate.h"

namespace quelvo::tool {
namespace {

int RunStoreList(const std::vector<std::string>& args) {
  bool vigentes = false, pk = false;
  for (const std::string& arg : args) {
    if (arg == "--vigentes") vigentes = true;
    else if (arg == "--pk") pk = true;
    else throw std::invalid_argument("store-list: unknown option " + arg);
  }
  TX509Certificate certificate;
  TComboBox combo;
  certificate.cargo_combo_certificados(combo, vigentes, pk);
  for (const std::u16string& item : combo.Items()) std::printf("%s\n", Utf16ToUtf8(item).c_str());
  return 0;
}

const Registrar store_list({"store-list", "[--vigentes] [--pk]", RunStoreList});

}  // namespace
}  // namespace quelvo::tool
