/*
 * Fills a response with a status, its reason phrase, a content type and a body; every Answer
 * function goes through SetStatus, so these three are set together.
 */
#include "service/route_answers.h"

#include <utility>

namespace quelvo {

std::u16string_view ReasonPhrase(int status) {
  switch (status) {
    case 200: return u"OK";
    case 400: return u"Bad Request";
    case 405: return u"Method Not Allowed";
    case 415: return u"Unsupported Media Type";
    case 500: return u"Internal Server Error";
    case 503: return u"Service Unavailable";
    // A status outside the list, such as 404, still gets a reason phrase, only the generic one.
    default: return u"Error";
  }
}

namespace {

void SetStatus(TWebResponse& response, int status, std::u16string_view content_type) {
  response.StatusCode = status;
  response.ReasonString = std::u16string(ReasonPhrase(status));
  response.ContentType = std::u16string(content_type);
}

}  // namespace

void AnswerText(TWebResponse& response, int status, std::u16string_view text) {
  SetStatus(response, status, u"text/plain; charset=utf-8");
  response.SetContent(text);
}

void AnswerJson(TWebResponse& response, int status, std::string json) {
  SetStatus(response, status, u"application/json");
  response.SetContentBytes(std::move(json));
}

// Always status 200; route failures go out through AnswerText.
void AnswerXml(TWebResponse& response, std::string document) {
  SetStatus(response, 200, u"application/xml; charset=utf-8");
  response.SetContentBytes(std::move(document));
}

}  // namespace quelvo
