// POST /soap/dgi?action=NAME[&xmlns=URI]: the posted document in the tax
// authority's reception envelope (create_ENV_DGI) signed with WS-Security
// (SignSoap), answered as quelvo-tool soap-envelope --dgi piped into
// sign-soap writes it.
#include <optional>

#include "platform/unicode.h"
#include "service/direct_document.h"
#include "service/document_operation.h"
#include "service/key_choice.h"
#include "service/query_string.h"
#include "service/route_runner.h"
#include "service/web_module.h"

namespace quelvo {
namespace {

bool IsNameStart(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; }
bool IsNameCharacter(char16_t c) { return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.'; }

// The operation becomes an element name of the envelope: only a plain
// name, so that the query cannot write markup of its own.
std::u16string RequireAction(const TWebRequest& request) {
  std::u16string action = QueryParameter(request, u"action").value_or(u"");
  bool plain = !action.empty() && action.size() <= 256 && IsNameStart(action.front());
  for (char16_t c : action) plain = plain && IsNameCharacter(c);
  if (!plain)
    throw ERouteFailure(400, "The query parameter action names the operation of the envelope "
                             "(letters, digits, \"_\", \"-\", \".\"; for example ?action=WS_eFactura.EFACRECEPCIONSOBRE).");
  return action;
}

// The namespace becomes an attribute value: nothing that ends it or starts
// markup.
std::u16string NamespaceParameter(const TWebRequest& request) {
  std::u16string xmlns = QueryParameter(request, u"xmlns").value_or(u"");
  if (xmlns.find_first_of(u"\"<>&'\r\n\t") != std::u16string::npos)
    throw ERouteFailure(400, "The query parameter xmlns is no namespace name.");
  return xmlns;
}

// The component's text form (every line followed by CR LF) with LF alone.
std::u16string LinesWithLineFeeds(const std::u16string& text) {
  std::u16string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) lines += text[i];
  return lines;
}

}  // namespace

void TWebModule1::WebModule1SoapDgiAction(TWebActionItem&, TWebRequest& request, TWebResponse& response, bool&) {
  RunRoute(response, [&] {
    std::u16string action = RequireAction(request);
    std::u16string xmlns = NamespaceParameter(request);
    TRouteSettings settings = TRouteSettings::Of(request.RequestSettings());
    std::string key = NamedKey(request, settings);
    RequireDocumentBody(request);
    LoadPostedDocument(request, xml, 0);
    RequireSigningKey(request, settings, key);
    // The document travels as text in the envelope: its lines as they came,
    // each ended by LF.
    xml.SetActive(false);
    std::u16string source = LinesWithLineFeeds(xml.Text());
    Signer->AssignX509Certificate(*Cert, false, false);
    TXMLDocument message;
    message.SetParseOptions(TXMLDocument::poPreserveWhiteSpace);
    TMemoryStream envelope(Utf16ToUtf8(TX509Signer::create_ENV_DGI(source, action, xmlns)));
    message.LoadFromStream(envelope);
    AnswerXml(response, Utf16ToUtf8(DocumentOperation([&] { return Signer->SignSoap(message); })));
  });
}

}  // namespace quelvo
