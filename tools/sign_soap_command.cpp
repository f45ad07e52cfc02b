// quelvo-tool sign-soap: signs a SOAP message with a WS-Security signature
// over its Body and writes the signed message in UTF-8.
#include <stdexcept>

#include "platform/xml_document/xml_document.h"
#include "tools/command.h"
#include "tools/tool_input.h"
#include "x509cert/x509_signer.h"

namespace quelvo::tool {
namespace {

constexpr char kUsage[] = "--pfx FILE (--password PASS | --password-file FILE|-) ENVELOPE";

int Run(const std::vector<std::string>& args) {
  SigningKeyOptions key;
  std::string envelope;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (key.Take(args, i)) continue;
    if (!envelope.empty()) throw std::runtime_error("unexpected argument " + args[i]);
    envelope = args[i];
  }
  if (!key.Complete() || envelope.empty()) throw std::runtime_error(std::string("usage: quelvo-tool sign-soap ") + kUsage);

  TX509Certificate cert;
  if (!LoadSigningCertificate(key, cert)) return 1;
  TX509Signer signer;
  signer.AssignX509Certificate(cert, false, false);
  TMemoryStream bytes(ReadFile(envelope));
  // The message is signed as it is, white space between elements included.
  TXMLDocument xml;
  xml.SetParseOptions(TXMLDocument::poPreserveWhiteSpace);
  xml.LoadFromStream(bytes);
  WriteUtf8(signer.SignSoap(xml));
  return 0;
}

const Registrar registrar({"sign-soap", kUsage, Run});

}  // namespace
}  // namespace quelvo::tool
