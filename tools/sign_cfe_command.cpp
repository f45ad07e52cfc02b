// quelvo-tool sign-cfe and sign-dgi: sign a CFE document or submission
// envelope with SignXmlEFact or SignXmlDGI and write the returned text in
// UTF-8 with a final newline.
#include <stdexcept>

#include "tools/algorithm_option.h"
#include "tools/command.h"
#include "tools/tool_input.h"
#include "x509cert/x509_signer.h"
#include "xmldoc/xml_document.h"

namespace quelvo::tool {
namespace {

// Usage text shared by sign-cfe and sign-dgi, which take the same options and differ only in the
// signer method they call.
constexpr char kUsage[] =
    "--pfx FILE (--password PASS | --password-file FILE|-) [--upload-encoding] [--min-rsa-bits N] "
    "[--algorithm rsa-sha1|rsa-sha256|rsa-sha384|rsa-sha512] DOC";

// Runs one signing method, passed as a pointer to a TX509Signer member, on DOC. The key, algorithm
// and operand are all read before the PFX or DOC is loaded.
int SignWith(const Arguments& args, std::u16string (TX509Signer::*operation)(TXMLDocument&)) {
  const SigningKey key = SigningKeyOf(args);
  const TElXMLSignatureAlgorithm algorithm = AlgorithmOf(args);
  const std::string document = args.Operand("DOC");

  TX509Certificate cert;
  // A PFX that does not load ends with exit 1 and the message that LoadSigningCertificate prints;
  // a loaded PFX without a private key throws instead.
  if (!LoadSigningCertificate(key, cert)) return kExitFalse;
  if (!cert.HasPrivateKey()) throw std::runtime_error("Certificado no tiene clave privada");
  TX509Signer signer;
  signer.Options().MinRsaBits = MinRsaBitsOf(args);
  signer.AssignX509Certificate(cert, true, false);
  signer.Options().SetAlgorithm(algorithm);

  TXMLDocument xml;
  // Only the component's lines are filled here, unparsed, and the signing method gets them as
  // read.
  ReadDocumentLines(xml, document, DecodingOf(args));
  std::u16string text = (signer.*operation)(xml);
  // The already-signed answer is the component's text, which ends with a line break.
  if (text.empty() || text.back() != u'\n') text += u'\n';
  WriteUtf8(text);
  return kExitSuccess;
}

int RunSignCfe(const Arguments& args) { return SignWith(args, &TX509Signer::SignXmlEFact); }
int RunSignDgi(const Arguments& args) { return SignWith(args, &TX509Signer::SignXmlDGI); }

const Registrar sign_cfe({"sign-cfe", kUsage,
                          "Signs a CFE or the last CFE of a submission envelope for the tax authority "
                          "(SignXmlEFact), stamping TmstFirma, and writes one line of UTF-8.",
                          kSigningKeyOptions + std::vector<OptionSpec>{kUploadEncodingOption, kMinRsaBitsOption, kAlgorithmOption}, RunSignCfe});
// Both registrars use the same option list: the signing key options followed by the encoding, RSA
// floor and algorithm options.
const Registrar sign_dgi({"sign-dgi", kUsage,
                          "Flattens DOC and signs its root (SignXmlDGI); writes the canonical form in UTF-8.",
                          kSigningKeyOptions + std::vector<OptionSpec>{kUploadEncodingOption, kMinRsaBitsOption, kAlgorithmOption}, RunSignDgi});

}  // namespace
}  // namespace quelvo::tool
