#include "service/web_module.h"

#include <exception>
#include <optional>

#include "platform/unicode.h"
#include "service/error_pages.h"

namespace quelvo {

TWebModule1::TWebModule1() {
  actions_.push_back({u"Firmar", TPathPattern(u"/Firmar"), true, true, &TWebModule1::WebModule1FirmarAction});
  actions_.push_back({u"SetData", TPathPattern(u"/setdata"), false, true, &TWebModule1::WebModule1SetDataAction});
  actions_.push_back({u"GetData", TPathPattern(u"/GetData"), false, true, &TWebModule1::WebModule1GetDataAction});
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
    (this->*action.OnAction)(action, request, response, handled);
  } catch (const std::exception& e) {  // quelvo::Exception's what() is its Message()
    error_message = e.what();
  }
  if (error_message) {
    response.SetContent(ApplicationErrorPage(MessageText(*error_message), request.PathInfo()));
    response.StatusCode = 500;
    response.ReasonString = u"Internal Server Error";
  }
  if (log_record_) log_record_->status = response.StatusCode;
  response.SendResponse(out);
}

}  // namespace quelvo
