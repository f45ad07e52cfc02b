// Firmar, the default action: signs the posted document with the
// configured PKCS #12 key. Each step is a function of its own.
#include "platform/base64_decoder.h"
#include "platform/charset.h"
#include "platform/exception.h"
#include "platform/unicode.h"
#include "service/config_file.h"
#include "service/content_type.h"
#include "service/error_pages.h"
#include "service/key_choice.h"
#include "service/url_decode.h"
#include "service/web_module.h"

namespace quelvo {

void TWebModule1::WebModule1FirmarAction(TWebActionItem&, TWebRequest& request, TWebResponse& response,
                                         bool&) {
  if (IsXmlMediaType(request.ContentType())) {
    FirmarDirect(request, response);
    return;
  }
  if (std::optional<std::u16string> report = FirmarPrepareSigner(request, HtmlEscapeValue)) {
    response.SetContent(*report);
    return;
  }
  xml.SetActive(false);
  xml.ClearLines();
  FirmarTakeDocument(request);
  xml.SetParseOptions(0);
  xml.SetActive(true);
  // The answer goes out in the ANSI code page: characters it cannot hold are
  // written as character references rather than "?", which would break the
  // signature.
  response.SetContentBytes(Signer->SignXmlAnswer(xml, response.ContentCharset()));
}

// Fills `xml` with the first uploaded file or, without files, with the
// document whose base64 text is the body; the body is released.
void TWebModule1::FirmarTakeDocument(TWebRequest& request) {
  const std::vector<TUploadedFile>& files = request.Files();
  if (!files.empty()) {
    // The file's bytes become the document's text where they are.
    xml.LoadLinesFromBytes(request.TakeBody(files.front().Data));
    return;
  }
  if (!request.BodyIsForm())
    throw Exception("Firmar reads an upload (multipart/form-data), base64 text (application/x-www-form-urlencoded) "
                    "or an XML document (application/xml), not a body of type \"" +
                    Utf16ToUtf8(request.ContentType()) + "\"");
  std::string bytes = DecodeBase64Loose(request.ContentFields().Text());
  auto through_ansi = [](std::u16string_view text) { return AnsiToUnicode(UnicodeToAnsi(text)); };
  std::u16string text = through_ansi(UrlDecode(through_ansi(Latin1ToUtf16(bytes))));
  request.ReleaseBody();
  xml.AddLine(text);
}

std::optional<std::u16string> TWebModule1::FirmarPrepareSigner(TWebRequest& request, TShownValue shown) {
  TRouteSettings settings = TRouteSettings::Of(request.RequestSettings());
  std::optional<std::u16string> report = LoadSigningKey(settings, NamedKey(request, settings), shown);
  if (report) return report;
  Signer->AssignX509Certificate(*Cert, true, false);
  Signer->SetAddX509Certificate(true);
  return std::nullopt;
}

}  // namespace quelvo
