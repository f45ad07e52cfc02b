// quelvo-tool sign-cfe and sign-dgi: sign a CFE document or submission
// envelope with SignXmlEFact or SignXmlDGI and write the returned text in
// UTF-8 with a final newline.
#include <stdexcept>

#include "platform/stream.h"
#include "platform/xml_document/xml_document.h"
#include "tools/command.h"
#include "tools/tool_input.h"
#include "x509cert/x509_signer.h"

namespace quelvo::tool {
namespace {

constexpr char kKeyUsage[] = "--pfx FILE (--password PASS | --password-file FILE|-) DOC";

int SignWith(const char* name, const std::vector<std::string>& args,
             std::u16string (TX509Signer::*operation)(TXMLDocument&)) {
  SigningKeyOptions key;
  std::string document;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (key.Take(args, i)) continue;
    if (!document.empty()) throw std::runtime_error("unexpected argument " + args[i]);
    document = args[i];
  }
  if (!key.Complete() || document.empty())
    throw std::runtime_error(std::string("usage: quelvo-tool ") + name + " " + kKeyUsage);

  TX509Certificate cert;
  if (!LoadSigningCertificate(key, cert)) return 1;
  if (!cert.HasPrivateKey()) throw std::runtime_error("Certificado no tiene clave privada");
  TX509Signer signer;
  signer.AssignX509Certificate(cert, true, false);

  TMemoryStream bytes(ReadFile(document));
  TXMLDocument xml;
  xml.LoadLinesFromStream(bytes);
  std::u16string text = (signer.*operation)(xml);
  // The already-signed answer is the component's text, which ends with a line break.
  if (text.empty() || text.back() != u'\n') text += u'\n';
  WriteUtf8(text);
  return 0;
}

int RunSignCfe(const std::vector<std::string>& args) {
  return SignWith("sign-cfe", args, &TX509Signer::SignXmlEFact);
}
int RunSignDgi(const std::vector<std::string>& args) {
  return SignWith("sign-dgi", args, &TX509Signer::SignXmlDGI);
}

const Registrar sign_cfe({"sign-cfe", kKeyUsage, RunSignCfe});
const Registrar sign_dgi({"sign-dgi", kKeyUsage, RunSignDgi});

}  // namespace
}  // namespace quelvo::tool
