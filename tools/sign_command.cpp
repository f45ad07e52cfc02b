// quelvo-tool sign: signs a document as the signing action does (or through
// the stream form of SignXml) and writes the signed text in UTF-8.
#include <stdexcept>

#include "tools/algorithm_option.h"
#include "tools/command.h"
#include "tools/tool_input.h"
#include "x509cert/x509_certificate.h"
#include "x509cert/x509_signer.h"
#include "xmldoc/xml_document.h"

namespace quelvo::tool {
namespace {

int Run(const Arguments& args) {
  const SigningKey key = SigningKeyOf(args);
  const TElXMLSignatureAlgorithm algorithm = AlgorithmOf(args);
  const std::string form = args.Value("--form").value_or("component");
  if (form != "component" && form != "stream") args.Fail("--form is component or stream");
  const std::string document = args.Operand("DOC");

  TX509Certificate cert;
  if (!LoadSigningCertificate(key, cert)) return kExitFalse;
  if (!cert.HasPrivateKey()) throw std::runtime_error("Certificado no tiene clave privada");
  TX509Signer signer;
  signer.Options().MinRsaBits = MinRsaBitsOf(args);
  signer.AssignX509Certificate(cert, true, false);
  signer.SetAddX509Certificate(true);
  signer.Options().SetAlgorithm(algorithm);
  std::u16string signed_text;
  if (form == "stream") {
    // The stream form's own default is ISO-8859-1; the mark overrides it.
    TMemoryStream bytes(ReadXmlAsMarkedUtf8(document, DecodingOf(args)));
    signed_text = signer.SignXml(bytes);
  } else {
    // As the signing action takes an uploaded file.
    TXMLDocument xml;
    LoadDocumentFile(xml, document, DecodingOf(args));
    signed_text = signer.SignXml(xml);
  }
  WriteUtf8(signed_text);
  return kExitSuccess;
}

const Registrar registrar({"sign",
                           "--pfx FILE (--password PASS | --password-file FILE|-) [--form component|stream] "
                           "[--upload-encoding] [--min-rsa-bits N] [--algorithm rsa-sha1|rsa-sha256|rsa-sha384|rsa-sha512] DOC",
                           "Signs DOC with an enveloped signature as the service's Firmar does and writes it in UTF-8.",
                           kSigningKeyOptions + std::vector<OptionSpec>{{"--form", "component|stream"}, kUploadEncodingOption, kMinRsaBitsOption,
                                                                  kAlgorithmOption},
                           Run});

}  // namespace
}  // namespace quelvo::tool
