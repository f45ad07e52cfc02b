// quelvo-tool sign-cert-text: the certificate text of the signature on the
// document element (GetSignCertificateEnc), in UTF-8; exit 1 when there is none.
#include <cstdio>

#include "tools/command.h"
#include "tools/tool_input.h"
#include "x509cert/x509_signer.h"
#include "xmldoc/xml_document.h"

namespace quelvo::tool {
namespace {

int Run(const Arguments& args) {
  TXMLDocument xml;
  // Line breaks in the certificate text stay as they stand in the file.
  LoadDocumentFile(xml, args.Operand("FILE"), DecodingOf(args), TXMLDocument::poPreserveWhiteSpace);
  std::u16string text = TX509Signer().GetSignCertificateEnc(xml.DocumentElement());
  if (text.empty()) {
    std::fputs("No certificate text found\n", stderr);
    return kExitFalse;
  }
  WriteUtf8(text);
  return kExitSuccess;
}

const Registrar registrar({"sign-cert-text", "[--upload-encoding] FILE",
                           "Prints the base64 certificate of the signature on the document element "
                           "(GetSignCertificateEnc).",
                           {kUploadEncodingOption}, Run});

}  // namespace
}  // namespace quelvo::tool
