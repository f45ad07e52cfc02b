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
namespace {

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// A byte-order mark, or a declaration that names the encoding: the body
// says its encoding itself.
bool NamesItsEncoding(std::string_view bytes) {
  if (StartsWith(bytes, "\xEF\xBB\xBF") || StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF")) return true;
  if (!StartsWith(bytes, "<?xml")) return false;
  std::string_view declaration = bytes.substr(0, bytes.find("?>"));
  return declaration.find("encoding") != std::string_view::npos;
}

}  // namespace

std::string TakePostedBytesAsRead(TWebRequest& request) {
  if (request.RawContent().empty())
    throw ERouteFailure(400, "The request body is empty: post the XML document itself.");
  std::string charset = PostedCharset(request);
  if (charset.empty() || IsUtf8CharsetName(charset) || NamesItsEncoding(request.RawContent()))
    return request.TakeBody();
  std::string bytes = Utf16ToUtf8(SingleByteCharset::ForDeclaredEncoding(charset)->Decode(request.RawContent()));
  request.ReleaseBody();
  return bytes;
}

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
  // Text is signed as it came or not at all: bytes that are not what their
  // encoding says are no document of the client's.
  try {
    xml.LoadLinesFromBytes(request.TakeBody(), charset.empty() ? "utf-8" : charset, true);
  } catch (const EEncodingError& e) {
    throw ERouteFailure(400, e.Message());
  }
  xml.SetParseOptions(parse_options);
  try {
    xml.SetActive(true);
  } catch (const EDOMParseError& e) {
    throw ERouteFailure(400, e.Message());
  }
}

}  // namespace quelvo
