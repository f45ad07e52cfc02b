/*
 * Turns a response's status, content type and text into the bytes of a CGI answer. SetContent
 * encodes text in the charset that ContentType names at the moment of the call. SendResponse
 * writes the header block, when the request named a protocol, and then the content; it does this
 * only once.
 */
#include "service/web_response.h"

#include "platform/charset.h"
#include "platform/unicode.h"
#include "service/content_type.h"

namespace quelvo {

TWebResponse::TWebResponse(std::u16string_view request_protocol_version)
    : write_headers_(!request_protocol_version.empty()),
      protocol_version_(request_protocol_version.empty() ? u"1.0" : request_protocol_version) {}

void TWebResponse::SetContent(std::u16string_view text) {
  const SingleByteCharset* charset = ContentCharset();
  content_ = charset ? charset->Encode(text) : Utf16ToUtf8(text);
}

const SingleByteCharset* TWebResponse::ContentCharset() const {
  return NamesUtf8Charset(ContentType) ? nullptr : &SingleByteCharset::Ansi();
}

std::string TWebResponse::HeaderBlock() const {
  // A status of zero or below, or an empty reason, is replaced by "200 OK" as a whole, e.g.
  // StatusCode 404 with no ReasonString still writes 200 OK.
  bool valid_status = StatusCode > 0 && !ReasonString.empty();
  std::u16string block = u"Status: ";
  block += valid_status ? AnsiToUnicode(std::to_string(StatusCode)) + u" " + ReasonString : u"200 OK";
  block += u"\r\nContent-Type: " + ContentType + u"\r\n";
  block += Latin1ToUtf16(kNoScriptHeaderLines);
  // Empty content gets no Content-Length line at all, rather than a length of 0.
  if (!content_.empty()) block += u"Content-Length: " + AnsiToUnicode(std::to_string(content_.size())) + u"\r\n";
  for (const auto& [name, value] : CustomHeaders) block += AnsiToUnicode(name + ": " + value + "\r\n");
  block += u"Content:\r\n\r\n";
  return UnicodeToAnsi(block);
}

void TWebResponse::SendResponse(TStream& out) {
  if (sent_) return;
  sent_ = true;
  if (write_headers_) out.WriteBytes(HeaderBlock());
  if (!content_.empty()) out.WriteBytes(content_);
}

}  // namespace quelvo
