// The signing action for a body that is the document itself (an XML media
// type): read like an uploaded file, signed as every document is, answered
// in UTF-8; its failures are plain-text answers with a status that says
// whose fault they are, since the client is a program.
#include "platform/unicode.h"
#include "service/direct_document.h"
#include "service/route_answers.h"
#include "service/route_runner.h"
#include "service/web_module.h"

namespace quelvo {

void TWebModule1::FirmarDirect(TWebRequest& request, TWebResponse& response) {
  RunRoute(response, [&] {
    // A plain-text answer shows file names as they are.
    if (std::optional<std::u16string> report = FirmarPrepareSigner(request, nullptr))
      throw ERouteFailure(500, Utf16ToUtf8(*report));
    LoadPostedDocument(request, xml, 0);
    response.ContentType = u"application/xml; charset=utf-8";
    response.SetContentBytes(Signer->SignXmlAnswer(xml, response.ContentCharset()));
  });
}

}  // namespace quelvo
