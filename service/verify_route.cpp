// POST /verify[?element=QNAME | ?per-cfe=1]: every XML signature of the
// posted document checked, answered as the JSON quelvo-tool verify --json
// prints, with the trust anchors of QUELVO_TRUSTED_PEM and the RSA floor of
// QUELVO_MIN_RSA_BITS; with per-cfe=1 each CFE of a submission envelope on
// its own. Status 200 whatever the verdict; 400 for a document that does
// not parse.
#include <optional>

#include "platform/crypto/trust_anchors.h"
#include "platform/stream.h"
#include "platform/unicode.h"
#include "service/direct_document.h"
#include "service/min_rsa_bits_setting.h"
#include "service/query_string.h"
#include "service/route_answers.h"
#include "service/route_runner.h"
#include "service/web_module.h"
#include "x509cert/cfe_envelope_errors.h"
#include "x509cert/verification_report.h"
#include "xmlsec/verify/signature_verifier.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {

void TWebModule1::WebModule1VerifyAction(TWebActionItem&, TWebRequest& request, TWebResponse& response, bool&) {
  RunRoute(response, [&] {
    TRouteSettings settings = TRouteSettings::Of(request.RequestSettings());
    std::optional<std::u16string> element = QueryParameter(request, u"element");
    RequireDocumentBody(request);
    std::string charset = PostedCharset(request);
    if (request.RawContent().empty())
      throw ERouteFailure(400, "The request body is empty: post the XML document itself.");
    TrustAnchors anchors;
    if (!settings.trusted_pem.empty()) AddTrustedPath(anchors, settings.trusted_pem);
    const int min_rsa_bits = MinRsaBitsSetting(settings.settings);

    if (QueryFlag(request, u"per-cfe")) {
      if (element) throw ERouteFailure(400, "per-cfe and element do not go together.");
      TEnvelopeVerifyOptions options;
      options.anchors = &anchors;
      options.minRsaBits = min_rsa_bits;
      std::vector<TCFEVerification> results;
      try {
        results = VerifyEnvelopeCFE(TakePostedBytesAsRead(request), options);
      } catch (const EEnvelopeError& e) {
        throw ERouteFailure(400, e.Message());
      }
      AnswerJson(response, 200, CFEVerificationJson(results));
      return;
    }

    // The engine reads the bytes as they came, every white space kept, as the
    // command reads its file.
    TElXMLDOMDocument document;
    try {
      TBytesViewStream body(request.RawContent());
      document.LoadFromStream(body, Utf8ToUtf16(charset), true);
    } catch (const EElXMLError& e) {
      throw ERouteFailure(400, e.Message());
    }
    request.ReleaseBody();
    TElXMLSignatureVerifier verifier(document);
    verifier.SetTrustAnchors(&anchors);
    verifier.SetMinRsaBits(min_rsa_bits);
    std::vector<TElXMLSignatureResult> results = verifier.VerifyAll();
    std::optional<TElXMLElementCoverage> coverage;
    if (element && !element->empty()) coverage = CheckElementCoverage(document, *element, results);
    AnswerJson(response, 200, VerificationJson(results, coverage, Utf16ToUtf8(element.value_or(u""))));
  });
}

}  // namespace quelvo
