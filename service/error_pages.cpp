/*
 * Builds the HTML error answers. Messages become text as UTF-8, else Latin-1 byte for byte. One
 * escaping routine runs with or without the apostrophe. The result goes either into the in-action
 * page or into a complete start-up answer, whose header and page are encoded in the ANSI code
 * page.
 */
#include "service/error_pages.h"

#include "platform/charset.h"
#include "platform/unicode.h"
#include "service/web_response.h"

namespace quelvo {
std::u16string MessageText(std::string_view message) {
  std::optional<std::u16string> text = TryUtf8ToUtf16(message);
  // Bytes that are not valid UTF-8 are read as Latin-1, so each byte becomes exactly one
  // character.
  return text ? *text : Latin1ToUtf16(message);
}

namespace {

std::u16string Escape(std::u16string_view text, bool apostrophe) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'"': out += u"&quot;"; break;
      case u'\'':
        if (apostrophe) {
          out += u"&#39;";
          break;
        }
        [[fallthrough]];
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::u16string HtmlEscape(std::u16string_view text) { return Escape(text, true); }
std::u16string HtmlEscapeValue(std::u16string_view text) { return Escape(text, false); }

std::u16string ApplicationErrorPage(std::u16string_view message, std::u16string_view path) {
  return u"<html><body><h1>Internal Application Error</h1>\r\n<p>" + HtmlEscape(message) +
         u"\r\n<p><hr width=\"100%\"><i>" + HtmlEscape(path) + u"</i></body></html>";
}

std::string StartupErrorResponse(std::string_view class_name, std::string_view message) {
  std::u16string text = MessageText(message);
  std::string page = UnicodeToAnsi(u"<html><title>Internal Server Error 500</title>\r\n"
                                   u"<h1>Internal Server Error 500</h1><hr>\r\nException: " +
                                   HtmlEscape(MessageText(class_name)) + u"<br>\r\nMessage: " +
                                   HtmlEscape(text) + u"<br></html>\r\n");
  std::u16string status_text = text;
  // Control characters become spaces, because a CR LF in the message would otherwise end the
  // Status line and begin a header of its own.
  for (char16_t& c : status_text)
    if (c < 0x20 || c == 0x7F) c = u' ';
  std::string header = UnicodeToAnsi(u"Status: 500 " + status_text + u"\r\nContent-Type: text/html\r\n") +
                       std::string(kNoScriptHeaderLines) + "Content-Length: " + std::to_string(page.size()) + "\r\n\r\n";
  return header + page;
}

}  // namespace quelvo
