// quelvo-tool encrypt-complement: encrypts the invoice's Compl_Fiscal_Data
// for the tax authority and writes the returned text in UTF-8.
#include <stdexcept>

#include "platform/xml_document/xml_document.h"
#include "tools/command.h"
#include "tools/tool_input.h"
#include "x509cert/x509_signer.h"

namespace quelvo::tool {
namespace {

constexpr char kUsage[] = "usage: quelvo-tool encrypt-complement [--recipient PEM] FILE";

int Run(const std::vector<std::string>& args) {
  std::string recipient = TX509Signer::DgiCertificatePath(), document;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--recipient" && i + 1 < args.size()) {
      recipient = args[++i];
    } else if (document.empty() && (args[i] == "-" || !args[i].starts_with("--"))) {
      document = args[i];
    } else {
      throw std::runtime_error(kUsage);
    }
  }
  if (document.empty()) throw std::runtime_error(kUsage);

  // Decoded as the signing commands decode documents: by byte order mark,
  // declared encoding, or the ANSI code page.
  TMemoryStream bytes(ReadFile(document));
  TXMLDocument xml;
  xml.LoadLinesFromStream(bytes);
  WriteUtf8(TX509Signer().Encrypt_Complemento(xml.Text(), recipient));
  return 0;
}

const Registrar registrar({"encrypt-complement", "[--recipient PEM] FILE", Run});

}  // namespace
}  // namespace quelvo::tool
