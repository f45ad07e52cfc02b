// POST /cfe and /dgi: a CFE stamped and signed (SignXmlEFact) and a
// document signed for the tax authority (SignXmlDGI), answered as
// quelvo-tool sign-cfe and sign-dgi write them. The key is the named one,
// else the company key of the document's RUCEmisor, else the default.
#include <optional>

#include "service/document_operation.h"
#include "service/route_runner.h"
#include "service/web_module.h"

namespace quelvo {

void TWebModule1::WebModule1CfeAction(TWebActionItem&, TWebRequest& request, TWebResponse& response, bool&) {
  RunRoute(response, [&] {
    PrepareDocumentAndKey(request, 0, true);
    Signer->AssignX509Certificate(*Cert, true, false);
    TSignedCFE signed_cfe = DocumentOperation([&] { return Signer->SignXmlEFactText(xml); });
    AnswerXml(response, ToolOutput(std::move(signed_cfe.text)));
    // The code the tax authority prints on the invoice: the first six
    // characters of the CFE's digest.
    if (std::string digest = Utf16ToUtf8(signed_cfe.digestValue); !digest.empty()) {
      response.CustomHeaders.emplace_back("Quelvo-Digest-Value", digest);
      response.CustomHeaders.emplace_back("Quelvo-Security-Code", digest.substr(0, 6));
    }
  });
}

void TWebModule1::WebModule1DgiAction(TWebActionItem&, TWebRequest& request, TWebResponse& response, bool&) {
  RunRoute(response, [&] {
    PrepareDocumentAndKey(request, 0, true);
    Signer->AssignX509Certificate(*Cert, true, false);
    // Signed from the posted text, as the command signs its file's lines.
    xml.SetActive(false);
    AnswerXml(response, ToolOutput(DocumentOperation([&] { return Signer->SignXmlDGI(xml); })));
  });
}

}  // namespace quelvo
