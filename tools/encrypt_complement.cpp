// quelvo-tool encrypt-complement: encrypts the invoice's Compl_Fiscal_Data
// for the tax authority and writes the returned text in UTF-8.
#include <cstdio>
#include <stdexcept>

#include "platform/unicode.h"
#include "platform/xml_document/xml_document.h"
#include "tools/command.h"
#include "x509cert/x509_signer.h"

namespace quelvo::tool {
namespace {

int Run(const std::vector<std::string>& args) {
  std::string recipient = TX509Signer::DgiCertificatePath(), document;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--recipient" && i + 1 < args.size()) {
      recipient = args[++i];
    } else if (document.empty() && !args[i].starts_with("--")) {
      document = args[i];
    } else {
      throw std::runtime_error("usage: quelvo-tool encrypt-complement [--recipient PEM] FILE");
    }
  }
  if (document.empty()) throw std::runtime_error("usage: quelvo-tool encrypt-complement [--recipient PEM] FILE");

  // Read as the signing commands read documents: by byte order mark, declared
  // encoding, or the ANSI code page.
  TMemoryStream bytes;
  bytes.LoadFromFile(document);
  TXMLDocument xml;
  xml.LoadLinesFromStream(bytes);
  TX509Signer signer;
  std::string out = Utf16ToUtf8(signer.Encrypt_Complemento(xml.Text(), recipient));
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

const Registrar registrar({"encrypt-complement", "[--recipient PEM] FILE", Run});

}  // namespace
}  // namespace quelvo::tool
