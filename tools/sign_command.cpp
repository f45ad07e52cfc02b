// quelvo-tool sign: signs a document as the signing action does (or through
// the stream form of SignXml) and writes the signed text in UTF-8.
#include <cstdio>
#include <stdexcept>

#include "platform/xml_document/xml_document.h"
#include "tools/command.h"
#include "tools/tool_input.h"
#include "x509cert/x509_certificate.h"
#include "x509cert/x509_signer.h"

namespace quelvo::tool {
namespace {

struct Options {
  SigningKeyOptions key;
  std::string form = "component", document;
};

Options Parse(const std::vector<std::string>& args) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (o.key.Take(args, i)) continue;
    if (a == "--form") {
      if (i + 1 >= args.size()) throw std::runtime_error("missing value after " + a);
      o.form = args[++i];
      if (o.form != "component" && o.form != "stream") throw std::runtime_error("--form is component or stream");
    } else if (o.document.empty()) {
      o.document = a;
    } else {
      throw std::runtime_error("unexpected argument " + a);
    }
  }
  if (!o.key.Complete() || o.document.empty())
    throw std::runtime_error("usage: quelvo-tool sign --pfx FILE --password PASS [--form component|stream] DOC");
  return o;
}

int Run(const std::vector<std::string>& args) {
  Options o = Parse(args);
  TX509Certificate cert;
  if (!LoadSigningCertificate(o.key, cert)) return 1;
  if (!cert.HasPrivateKey()) {
    std::fputs("Certificado no tiene clave privada\n", stderr);
    return 1;
  }
  TX509Signer signer;
  signer.AssignX509Certificate(cert, true, false);
  signer.SetAddX509Certificate(true);
  TMemoryStream document(ReadFile(o.document));
  std::u16string signed_text;
  if (o.form == "stream") {
    signed_text = signer.SignXml(document);
  } else {
    // As the signing action takes an uploaded file.
    TXMLDocument xml;
    xml.LoadLinesFromStream(document);
    xml.SetActive(true);
    signed_text = signer.SignXml(xml);
  }
  WriteUtf8(signed_text);
  return 0;
}

const Registrar registrar({"sign", "--pfx FILE (--password PASS | --password-file FILE|-) [--form component|stream] DOC", Run});

}  // namespace
}  // namespace quelvo::tool
