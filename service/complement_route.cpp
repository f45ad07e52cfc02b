// POST /complement: the invoice with its Compl_Fiscal_Data encrypted for the
// tax authority's certificate (QUELVO_DGI_CERT), answered as quelvo-tool
// encrypt-complement writes it. No signing key is involved.
#include "platform/unicode.h"
#include "service/config_file.h"
#include "service/direct_document.h"
#include "service/document_operation.h"
#include "service/route_runner.h"
#include "service/web_module.h"

namespace quelvo {

void TWebModule1::WebModule1ComplementAction(TWebActionItem&, TWebRequest& request, TWebResponse& response, bool&) {
  RunRoute(response, [&] {
    TRouteSettings settings = TRouteSettings::Of(request.RequestSettings());
    RequireDocumentBody(request);
    LoadPostedDocument(request, xml, 0);
    if (!FileExists(settings.dgi_certificate))
      throw ERouteFailure(500, "The tax authority's certificate \"" + settings.dgi_certificate +
                                   "\" does not exist (QUELVO_DGI_CERT).");
    // Encrypted from the posted text, as the command encrypts its file's lines.
    xml.SetActive(false);
    std::u16string text = xml.Text();
    AnswerXml(response, Utf16ToUtf8(DocumentOperation(
                            [&] { return TX509Signer().Encrypt_Complemento(text, settings.dgi_certificate); })));
  });
}

}  // namespace quelvo
