// quelvo-tool sign-cert-text: the certificate text of the signature on the
// document element (GetSignCertificateEnc), in UTF-8; exit 1 when there is none.
#include <cstdio>
#include <stdexcept>

#include "platform/xml_document/xml_document.h"
#include "tools/command.h"
#include "tools/tool_input.h"
#include "x509cert/x509_signer.h"

namespace quelvo::tool {
namespace {

int Run(const std::vector<std::string>& args) {
  if (args.size() != 1 || (args[0] != "-" && args[0].starts_with("--")))
    throw std::runtime_error("usage: quelvo-tool sign-cert-text FILE");
  TMemoryStream bytes(ReadFile(args[0]));
  TXMLDocument xml;
  xml.SetParseOptions(TXMLDocument::poPreserveWhiteSpace);
  xml.LoadFromStream(bytes);  // line breaks stay as they stand in the file
  std::u16string text = TX509Signer().GetSignCertificateEnc(xml.DocumentElement());
  if (text.empty()) {
    std::fputs("No certificate text found\n", stderr);
    return 1;
  }
  WriteUtf8(text);
  return 0;
}

const Registrar registrar({"sign-cert-text", "FILE", Run});

}  // namespace
}  // namespace quelvo::tool
