// The answers of the operation routes, meant for programs: a status with
// plain text, JSON or an XML document, always UTF-8; and the failure that
// carries such a status up to the route's runner.
#pragma once

#include <string>
#include <string_view>

#include "platform/exception.h"
#include "service/web_response.h"

namespace quelvo {

// A request the route refuses with `Status()` (400, 405, 415, 500, ...) and
// the message as its plain-text answer.
class ERouteFailure : public Exception {
 public:
  ERouteFailure(int status, std::string message) : Exception(std::move(message)), status_(status) {}
  int Status() const noexcept { return status_; }
  const char* ClassName() const noexcept override { return "ERouteFailure"; }

 private:
  int status_;
};

// "Bad Request" for 400 and so on; "Error" for a status not listed.
std::u16string_view ReasonPhrase(int status);

void AnswerText(TWebResponse& response, int status, std::u16string_view text);
void AnswerJson(TWebResponse& response, int status, std::string json);
// 200 with a document's UTF-8 bytes as application/xml.
void AnswerXml(TWebResponse& response, std::string document);

}  // namespace quelvo
