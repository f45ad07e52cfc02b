// POST /envelope[?algorithm=NAME&allow-other-rut=1&one-line=1]: every CFE of
// a submission envelope signed on its own and the cover filled, answered as
// quelvo-tool sign-envelope writes it; with Accept: application/json, one
// JSON object holding the signed envelope and the per-CFE report. The key is
// the named one, else the company key of the cover's RUCEmisor, else the
// default.
#include <string>
#include <string_view>

#include "platform/stream.h"
#include "platform/unicode.h"
#include "service/cfe_fields.h"
#include "service/direct_document.h"
#include "service/key_choice.h"
#include "service/query_string.h"
#include "service/route_answers.h"
#include "service/route_runner.h"
#include "service/web_module.h"
#include "x509cert/cfe_envelope_errors.h"
#include "x509cert/cfe_envelope_signer.h"

namespace quelvo {
namespace {

// The cover's RUCEmisor, read only when there are company keys to choose
// from; empty when the envelope does not parse (the signer then says why).
std::u16string CoverRucEmisor(const std::string& envelope) {
  TXMLDocument document;
  try {
    TBytesViewStream bytes(envelope);
    document.LoadLinesFromStream(bytes, "utf-8", true);
    document.SetActive(true);
  } catch (const std::exception&) {
    return u"";
  }
  return DocumentRucEmisor(document);
}

bool AcceptsJson(const TWebRequest& request) {
  std::u16string accept = request.GetFieldByName("HTTP_ACCEPT");
  return accept.find(u"application/json") != std::u16string::npos;
}

}  // namespace

void TWebModule1::WebModule1EnvelopeAction(TWebActionItem&, TWebRequest& request, TWebResponse& response, bool&) {
  RunRoute(response, [&] {
    TRouteSettings settings = TRouteSettings::Of(request.RequestSettings());
    std::string key = NamedKey(request, settings);  // a bad name is refused before the body is read
    RequireDocumentBody(request);
    std::string envelope = TakePostedBytesAsRead(request);
    std::u16string ruc_emisor;
    if (key.empty() && !Keys(settings).CompanyKeys().empty()) ruc_emisor = CoverRucEmisor(envelope);
    RequireSigningKey(request, settings, key, ruc_emisor);

    TEnvelopeSignOptions options;
    options.allowOtherRut = QueryFlag(request, u"allow-other-rut");
    options.oneLine = QueryFlag(request, u"one-line");
    TCFEEnvelopeSigner signer(*Cert);
    signer.Options() = Signer->Options();
    TSignedEnvelope signed_envelope;
    try {
      signed_envelope = signer.Sign(std::move(envelope), options);
    } catch (const EEnvelopeError& e) {  // the envelope as it stands cannot be signed: the client's
      throw ERouteFailure(400, e.Message());
    }
    if (AcceptsJson(request)) {
      std::string text = signed_envelope.Text();
      AnswerJson(response, 200, CFEReportJson(signed_envelope.Report(), &text));
    } else {
      AnswerXml(response, signed_envelope.Text());
    }
  });
}

}  // namespace quelvo
