/*
 * Wraps a route so that an ERouteFailure or std::exception it throws becomes a plain-text answer.
 */
#include "service/route_runner.h"

#include <exception>

#include "service/error_pages.h"
#include "service/route_answers.h"

namespace quelvo {

void RunRoute(TWebResponse& response, const std::function<void()>& route) {
  try {
    route();
  } catch (const ERouteFailure& e) {
    // Drops headers set before the failure, so they do not go out with the error text.
    response.CustomHeaders.clear();
    AnswerText(response, e.Status(), MessageText(e.Message()));
  } catch (const std::exception& e) {
    response.CustomHeaders.clear();
    AnswerText(response, 500, MessageText(e.what()));
  }
}

}  // namespace quelvo
