/*
 * Builds the module's action table and dispatches one request through it. The constructor
 * registers the three configuration and signing actions first, then the operation routes, each
 * bound to one method through AddRoute. DispatchAction picks an action by path and checks its
 * method. It then runs the handler and turns exceptions into either a text answer with the route's
 * own status or a 500 error page, and sends the response in every case.
 */
#include "service/web_module.h"

#include <exception>
#include <optional>

#include "platform/unicode.h"
#include "service/error_pages.h"
#include "service/route_answers.h"

namespace quelvo {

TWebModule1::TWebModule1() {
  // Firmar is the only entry with Default set, so ActionFor falls back to it for any path that
  // matches nothing.
  actions_.push_back({u"Firmar", TPathPattern(u"/Firmar"), true, true, &TWebModule1::WebModule1FirmarAction, u""});
  actions_.push_back({u"SetData", TPathPattern(u"/setdata"), false, true, &TWebModule1::WebModule1SetDataAction, u""});
  actions_.push_back({u"GetData", TPathPattern(u"/GetData"), false, true, &TWebModule1::WebModule1GetDataAction, u""});
  AddRoute(u"cfe", u"/cfe", u"POST", &TWebModule1::WebModule1CfeAction);
  AddRoute(u"dgi", u"/dgi", u"POST", &TWebModule1::WebModule1DgiAction);
  AddRoute(u"envelope", u"/envelope", u"POST", &TWebModule1::WebModule1EnvelopeAction);
  AddRoute(u"soap-dgi", u"/soap/dgi", u"POST", &TWebModule1::WebModule1SoapDgiAction);
  AddRoute(u"complement", u"/complement", u"POST", &TWebModule1::WebModule1ComplementAction);
  AddRoute(u"verify", u"/verify", u"POST", &TWebModule1::WebModule1VerifyAction);
  AddRoute(u"health", u"/health", u"GET", &TWebModule1::WebModule1HealthAction);
}

void TWebModule1::AddRoute(std::u16string name, std::u16string_view path, std::u16string method,
                           TWebActionItem::Handler handler) {
  actions_.push_back({std::move(name), TPathPattern(path), false, true, handler, std::move(method)});
}

TWebActionItem& TWebModule1::ActionFor(std::u16string_view path) {
  for (TWebActionItem& action : actions_)
    if (action.Enabled && action.PathInfo.Matches(path)) return action;
  for (TWebActionItem& action : actions_)
    if (action.Default) return action;
  return actions_.front();  // the table always has a default action
}

void TWebModule1::DispatchAction(TWebRequest& request, TWebResponse& response, TStream& out) {
  std::optional<std::string> error_message;
  try {
    TWebActionItem& action = ActionFor(request.PathInfo());
    if (log_record_) log_record_->route = Utf16ToUtf8(action.Name);
    bool handled = true;
    // The three first entries have an empty Method and so take any request method.
    if (!action.Method.empty() && request.Method() != action.Method) {
      AnswerText(response, 405, u"This address takes " + action.Method + u" only.");
      response.CustomHeaders.emplace_back("Allow", Utf16ToUtf8(action.Method));
    } else {
      (this->*action.OnAction)(action, request, response, handled);
    }
  } catch (const ERouteFailure& e) {
    // A route failure keeps its own status and text, such as 400 for a bad query parameter,
    // without the error page.
    AnswerText(response, e.Status(), MessageText(e.Message()));
  } catch (const std::exception& e) {  // quelvo::Exception's what() is its Message()
    // Only the message is kept here; the error page replaces the response content after the try
    // block.
    error_message = e.what();
  }
  if (error_message) {
    response.SetContent(ApplicationErrorPage(MessageText(*error_message), request.PathInfo()));
    response.StatusCode = 500;
    response.ReasonString = u"Internal Server Error";
  }
  // The status is recorded after any error page is set, so the log shows 500 rather than what the
  // action had set.
  if (log_record_) log_record_->status = response.StatusCode;
  response.SendResponse(out);
}

}  // namespace quelvo
