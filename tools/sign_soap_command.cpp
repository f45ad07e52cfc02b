// quelvo-tool sign-soap: signs a SOAP message with a WS-Security signature
// over its Body and writes the signed message in UTF-8.
#include <stdexcept>

#include "tools/algorithm_option.h"
#include "tools/command.h"
#include "tools/tool_input.h"
#include "x509cert/x509_signer.h"
#include "xmldoc/xml_document.h"

namespace quelvo::tool {
namespace {

int Run(const Arguments& args) {
  const SigningKey key = SigningKeyOf(args);
  const TElXMLSignatureAlgorithm algorithm = AlgorithmOf(args);
  const std::string envelope = args.Operand("ENVELOPE");

  TX509Certificate cert;
  if (!LoadSigningCertificate(key, cert)) return kExitFalse;
  TX509Signer signer;
  signer.Options().MinRsaBits = MinRsaBitsOf(args);
  signer.AssignX509Certificate(cert, false, false);
  signer.Options().SetAlgorithm(algorithm);
  // The message is signed as it is, white space between elements included.
  TXMLDocument xml;
  LoadDocumentFile(xml, envelope, DecodingOf(args), TXMLDocument::poPreserveWhiteSpace);
  WriteUtf8(signer.SignSoap(xml));
  return kExitSuccess;
}

const Registrar registrar({"sign-soap", "--pfx FILE (--password PASS | --password-file FILE|-) [--upload-encoding] [--min-rsa-bits N] "
                           "[--algorithm rsa-sha1|rsa-sha256|rsa-sha384|rsa-sha512] ENVELOPE",
                           "Signs the Body of a SOAP message with a WS-Security signature and writes it in UTF-8.",
                           kSigningKeyOptions + std::vector<OptionSpec>{kUploadEncodingOption, kMinRsaBitsOption, kAlgorithmOption}, Run});

}  // namespace
}  // namespace quelvo::tool
