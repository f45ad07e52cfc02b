// quelvo-tool encrypt-complement: encrypts the invoice's Compl_Fiscal_Data
// for the tax authority and writes the returned text in UTF-8.
#include "tools/command.h"
#include "tools/tool_input.h"
#include "x509cert/x509_signer.h"
#include "xmldoc/xml_document.h"

namespace quelvo::tool {
namespace {

int Run(const Arguments& args) {
  const std::string recipient =
      InputPath(args.Value("--recipient").value_or(TX509Signer::DgiCertificatePath(Settings::Process())));
  TXMLDocument xml;
  ReadDocumentLines(xml, args.Operand("FILE"), DecodingOf(args));
  WriteUtf8(TX509Signer().Encrypt_Complemento(xml.Text(), recipient));
  return kExitSuccess;
}

const Registrar registrar({"encrypt-complement", "[--recipient PEM] [--upload-encoding] FILE",
                           "Encrypts the invoice's Compl_Fiscal_Data for the tax authority's certificate "
                           "(QUELVO_DGI_CERT unless --recipient) and writes the document in UTF-8.",
                           {{"--recipient", "PEM"}, kUploadEncodingOption}, Run});

}  // namespace
}  // namespace quelvo::tool
