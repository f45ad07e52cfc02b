/*
 * Checks the exact bytes of two CGI answers: the page sent when startup fails, and the header
 * block a TWebResponse builds from its status, content type and encoded content. Both carry the
 * same fixed security headers and a Content-Length counted in bytes of the encoded body.
 */
#include "service/error_pages.h"

#include <gtest/gtest.h>

#include "service/web_response.h"

namespace quelvo {
namespace {

TEST(StartupErrorResponse, ExactBytesWithTheMessageKeptOutOfTheHeaders) {
  std::string page =
      "<html><title>Internal Server Error 500</title>\r\n"
      "<h1>Internal Server Error 500</h1><hr>\r\n"
      "Exception: EReadError<br>\r\n"
      "Message: Stream read error<br></html>\r\n";
  EXPECT_EQ(StartupErrorResponse("EReadError", "Stream read error"),
            "Status: 500 Stream read error\r\nContent-Type: text/html\r\n"
            "Content-Security-Policy: sandbox\r\nX-Content-Type-Options: nosniff\r\nContent-Length: " +
                std::to_string(page.size()) + "\r\n\r\n" + page);

  // A CR LF in the message becomes two spaces in the Status line, so it cannot begin a header of
  // its own, while the HTML body keeps the line break and escapes the angle brackets.
  std::string injected = StartupErrorResponse("Exception", "bad\r\nSet-Cookie: x=<1>");
  EXPECT_EQ(injected.rfind("Status: 500 bad  Set-Cookie: x=<1>\r\nContent-Type: text/html\r\n", 0), 0u);
  EXPECT_NE(injected.find("Message: bad\r\nSet-Cookie: x=&lt;1&gt;<br>"), std::string::npos);
}

TEST(TWebResponse, HeaderBlockFollowsStatusAndContent) {
  TWebResponse response(u"HTTP/1.0");
  response.SetContent(u"\u00E9\u20AC\u0416");  // windows-1252 holds two of them
  // With no charset given, content is encoded as windows-1252: é and € take one byte each and the
  // Cyrillic letter, which has none, becomes "?", which is why Content-Length is 3 below.
  EXPECT_EQ(response.Content(), "\xE9\x80?");
  response.StatusCode = 0;  // an unusable status is written as 200 OK
  EXPECT_EQ(response.HeaderBlock(), "Status: 200 OK\r\nContent-Type: text/html\r\n"
            "Content-Security-Policy: sandbox\r\nX-Content-Type-Options: nosniff\r\n"
            "Content-Length: 3\r\nContent:\r\n\r\n");
  response.ContentType = u"text/html; charset=UTF-8";
  response.SetContent(u"\u0416");
  EXPECT_EQ(response.Content(), "\xD0\x96");
  EXPECT_EQ(TWebResponse(u"").ProtocolVersion(), u"1.0");
}

}  // namespace
}  // namespace quelvo
