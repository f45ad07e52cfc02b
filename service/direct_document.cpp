#include "service/direct_document.h"

#include "platform/charset.h"
#include "platform/exception.h"
#include "platform/stream.h"
#include "platform/unicode.h"
#include "service/body_parsers.h"
#include "service/content_type.h"
#include "service/error_pages.h"
#include "service/route_answers.h"

namespace quelvo {

void RequireDocumentBody(const TWebRequest& request) {
  if (request.ContentType().empty() || IsXmlMediaType(request.ContentType())) return;
  throw ERouteFailure(415, "Post the XML document itself as the body, with Content-Type application/xml "
                           "(not \"" + Utf16ToUtf8(request.ContentType()) + "\").");
}

std::string PostedCharset(const TWebRequest& request) {
  if (CountHeaderParameter(request.ContentType(), u"charset") > 1)
    throw ERouteFailure(400, "The content type names more than one charset.");
  std::string charset;
  try {
    charset = Utf16ToUtf8(HeaderParameter(request.ContentType(), u"charset"));
  } catch (const EConvertError& e) {
    throw ERouteFailure(400, e.Message());
  }
  if (!charset.empty() && !IsKnownCharsetName(charset))
    throw ERouteFailure(400, "The charset \"" + charset + "\" is not supported.");
  return charset;
}

void LoadPostedDocument(TWebRequest& request, TXMLDocument& xml, unsigned parse_options) {
  if (request.RawContent().empty())
    throw ERouteFailure(400, "The request body is empty: post the XML document itself.");
  // Without a byte-order mark or a declaration naming the encoding, the
  // charset parameter decides, and UTF-8 is the default of XML.
  std::string charset = PostedCharset(request);
  xml.SetActive(false);
  TBytesViewStream body(request.RawContent());
  // Text is signed as it came or not at all: bytes that are not what their
  // encoding says are no document of the client's.
  try {
    xml.LoadLinesFromStream(body, charset.empty() ? "utf-8" : charset, true);
  } catch (const EEncodingError& e) {
    throw ERouteFailure(400, e.Message());
  }
  request.ReleaseBody();
  xml.SetParseOptions(parse_options);
  try {
    xml.SetActive(true);
  } catch (const EDOMParseError& e) {
    throw ERouteFailure(400, e.Message());
  }
}

}  // namespace quelvo
