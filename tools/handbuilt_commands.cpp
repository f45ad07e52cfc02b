// quelvo-tool commands over the hand-built signature path: signed-info,
// digest, issuer-info and cert-from-signature.
#include <cstdio>
#include <stdexcept>

#include "platform/stream.h"
#include "platform/unicode.h"
#include "tools/cert_print.h"
#include "tools/command.h"
#include "tools/tool_input.h"
#include "x509cert/x509_signer.h"

namespace quelvo::tool {
namespace {

int RunSignedInfo(const std::vector<std::string>& args) {
  bool dae = false, have_url = false;
  std::string url, document;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--dae") {
      dae = true;
    } else if (args[i] == "--url") {
      if (i + 1 >= args.size()) throw std::runtime_error("signed-info: --url needs a value");
      url = args[++i];
      have_url = true;
    } else if (document.empty()) {
      document = args[i];
    } else {
      throw std::runtime_error("signed-info: unexpected argument " + args[i]);
    }
  }
  if (document.empty() || (dae && have_url))
    throw std::runtime_error("usage: quelvo-tool signed-info [--dae | --url URL] DOC");
  TXMLDocument xml;
  LoadDocumentFile(xml, document);
  TX509Signer signer;
  WriteUtf8(dae ? signer.AddSignedInfoDAE(xml) : signer.AddSignedInfo(xml, Utf8ToUtf16(url)));
  return 0;
}

int RunDigest(const std::vector<std::string>& args) {
  if (args.size() != 2)
    throw std::runtime_error(
        "usage: quelvo-tool digest (--sha1enc | --md5enc | --md5 | --sha1-body | --hash-node) FILE");
  const std::string& kind = args[0];
  const std::string& file = args[1];
  std::u16string digest;
  if (kind == "--sha1-body") {
    TMemoryStream body(ReadFile(file));
    digest = TX509Signer::Sha1Body(body);
  } else if (kind == "--hash-node") {
    TXMLDocument xml;
    LoadDocumentFile(xml, file);
    digest = TX509Signer::HashNode(xml.DocumentElement());
  } else {
    std::optional<std::u16string> text = TryUtf8ToUtf16(ReadFile(file));
    if (!text) throw std::runtime_error("digest: " + file + " is not UTF-8 text");
    if (kind == "--sha1enc") {
      digest = TX509Signer::sha1ENC(*text);
    } else if (kind == "--md5enc") {
      digest = TX509Signer::md5ENC(*text);
    } else if (kind == "--md5") {
      digest = TX509Signer::md5(*text);
    } else {
      throw std::runtime_error("digest: unknown digest " + kind);
    }
  }
  WriteUtf8(digest + u"\n");
  return 0;
}

int RunIssuerInfo(const std::vector<std::string>& args) {
  SigningKeyOptions key;
  for (std::size_t i = 0; i < args.size(); ++i)
    if (!key.Take(args, i)) throw std::runtime_error("issuer-info: unexpected argument " + args[i]);
  if (!key.Complete())
    throw std::runtime_error("usage: quelvo-tool issuer-info --pfx FILE (--password PASS | --password-file FILE|-)");
  TX509Signer signer;
  if (!LoadSigningCertificate(key, signer.Cert)) return 1;
  WriteUtf8(signer.get_Issuer_Info_node());
  return 0;
}

int RunCertFromSignature(const std::vector<std::string>& args) {
  if (args.size() != 1) throw std::runtime_error("usage: quelvo-tool cert-from-signature DOC");
  TXMLDocument xml;
  LoadDocumentFile(xml, args[0]);
  std::unique_ptr<TX509Certificate> certificate = TX509Signer::X509CertOnXml(xml.DocumentElement());
  if (!certificate) {
    std::fputs("No certificate in the document's signature\n", stderr);
    return 1;
  }
  PrintCertificate(*certificate, true);
  return 0;
}

const Registrar signed_info({"signed-info", "[--dae | --url URL] DOC", RunSignedInfo});
const Registrar digest({"digest", "(--sha1enc | --md5enc | --md5 | --sha1-body | --hash-node) FILE", RunDigest});
const Registrar issuer_info({"issuer-info", "--pfx FILE (--password PASS | --password-file FILE|-)", RunIssuerInfo});
const Registrar cert_from_signature({"cert-from-signature", "DOC", RunCertFromSignature});

}  // namespace
}  // namespace quelvo::tool
