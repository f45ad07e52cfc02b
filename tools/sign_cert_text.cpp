// quelvo-tool sign-cert-text: the certificate text of the signature on the
// document element (GetSignCertificateEnc), in UTF-8; exit 1 when there is none.
#include <cstdio>
#include <stdexcept>

#include "platform/unicode.h"
#include "platform/xml_document/xml_document.h"
#include "tools/command.h"
#include "x509cert/x509_signer.h"

namespace quelvo::tool {
namespace {

int Run(const std::vector<std::string>& args) {
  if (args.size() != 1 || args[0].starts_with("--"))
    throw std::runtime_error("usage: quelvo-tool sign-cert-text FILE");
  TMemoryStream bytes;
  bytes.LoadFromFile(args[0]);
  TXMLDocument xml;
  xml.SetParseOptions(TXMLDocument::poPreserveWhiteSpace);
  xml.LoadFromStream(bytes);  // line breaks stay as they stand in the file
  TX509Signer signer;
  std::u16string text = signer.GetSignCertificateEnc(xml.DocumentElement());
  if (text.empty()) {
    std::fputs("No certificate text found\n", stderr);
    return 1;
  }
  std::string out = Utf16ToUtf8(text);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

const Registrar registrar({"sign-cert-text", "FILE", Run});

}  // namespace
}  // namespace quelvo::tool
