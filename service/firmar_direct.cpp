// The signing action for a body that is the document itself (an XML media
// type): read like an uploaded file, signed as every document is, answered
// in UTF-8; its failures are plain-text answers with a status that says
// whose fault they are, since the client is a program.
#include <exception>

#include "platform/charset.h"
#include "platform/exception.h"
#include "platform/unicode.h"
#include "service/body_parsers.h"
#include "service/error_pages.h"
#include "service/web_module.h"
#include "xmldoc/xml_document.h"

namespace quelvo {
namespace {

constexpr std::u16string_view kPlainText = u"text/plain; charset=utf-8";

void Answer(TWebResponse& response, int status, std::u16string_view reason, std::u16string_view content_type,
            std::u16string_view text) {
  response.StatusCode = status;
  response.ReasonString = std::u16string(reason);
  response.ContentType = std::u16string(content_type);
  response.SetContent(text);
}

void BadRequest(TWebResponse& response, std::u16string_view message) {
  Answer(response, 400, u"Bad Request", kPlainText, message);
}

void ServerError(TWebResponse& response, std::u16string_view message) {
  Answer(response, 500, u"Internal Server Error", kPlainText, message);
}

}  // namespace

void TWebModule1::FirmarDirect(TWebRequest& request, TWebResponse& response) {
  try {
    auto as_it_is = [](std::u16string_view value) { return std::u16string(value); };
    if (std::optional<std::u16string> report = FirmarPrepareSigner(as_it_is)) {
      ServerError(response, *report);
      return;
    }
    if (request.RawContent().empty()) {
      BadRequest(response, u"The request body is empty: post the XML document itself.");
      return;
    }
    // Without a byte-order mark or a declaration naming the encoding, the
    // charset parameter decides, and UTF-8 is the default of XML.
    if (CountHeaderParameter(request.ContentType(), u"charset") > 1) {
      BadRequest(response, u"The content type names more than one charset.");
      return;
    }
    std::string charset;
    try {
      charset = Utf16ToUtf8(HeaderParameter(request.ContentType(), u"charset"));
    } catch (const EConvertError& e) {
      BadRequest(response, MessageText(e.Message()));
      return;
    }
    if (!charset.empty() && !IsKnownCharsetName(charset)) {
      BadRequest(response, u"The charset \"" + Utf8ToUtf16(charset) + u"\" is not supported.");
      return;
    }
    xml.SetActive(false);
    TBytesViewStream body(request.RawContent());
    // Text is signed as it came or not at all: bytes that are not what their
    // encoding says are no document of the client's.
    try {
      xml.LoadLinesFromStream(body, charset.empty() ? "utf-8" : charset, true);
    } catch (const EEncodingError& e) {
      BadRequest(response, MessageText(e.Message()));
      return;
    }
    request.ReleaseBody();
    xml.SetParseOptions(0);
    try {
      xml.SetActive(true);
    } catch (const EDOMParseError& e) {
      BadRequest(response, MessageText(e.Message()));
      return;
    }
    response.ContentType = u"application/xml; charset=utf-8";
    response.SetContentBytes(Signer->SignXmlAnswer(xml, response.ContentCharset()));
  } catch (const std::exception& e) {
    ServerError(response, MessageText(e.what()));
  }
}

}  // namespace quelvo
