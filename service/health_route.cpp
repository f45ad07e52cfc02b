// GET /health: the state of the key a signing request would use (the one
// named by QUELVO_KEY or the Quelvo-Key header, else the default key), or
// with ?all=1 of every key; 200 when documents can be signed now, 503
// otherwise. Never a password.
#include <exception>

#include "platform/unicode.h"
#include "service/key_choice.h"
#include "x509cert/key_status.h"
#include "service/query_string.h"
#include "service/route_answers.h"
#include "service/route_runner.h"
#include "service/web_module.h"

namespace quelvo {
namespace {

TKeyStatus StatusOf(const TKeyring& keys, const std::string& name, const CivilTime& now) {
  try {
    return KeyStatusOf(keys.Load(name), now);
  } catch (const std::exception& e) {  // a key file that cannot be read
    TKeyStatus status;
    status.name = name.empty() ? "default" : name;
    status.problem = e.what();
    return status;
  }
}

}  // namespace

void TWebModule1::WebModule1HealthAction(TWebActionItem&, TWebRequest& request, TWebResponse& response, bool&) {
  RunRoute(response, [&] {
    TRouteSettings settings = TRouteSettings::Of(request.RequestSettings());
    TKeyring keys = Keys(settings);
    CivilTime now = NowUtc();
    if (!QueryFlag(request, u"all")) {
      TKeyStatus status = StatusOf(keys, NamedKey(request, settings), now);
      AnswerJson(response, status.usable ? 200 : 503, KeyStatusJson(status) + "\n");
      return;
    }
    // A location pinned to one company's key shows that key alone.
    std::vector<std::string> names{settings.pinned_key};
    if (settings.pinned_key.empty()) {
      std::vector<std::string> company = keys.CompanyKeys();
      names.insert(names.end(), company.begin(), company.end());
    }
    bool all_usable = true;
    std::string json = "{\"keys\": [";
    for (std::size_t i = 0; i < names.size(); ++i) {
      TKeyStatus status = StatusOf(keys, names[i], now);
      all_usable = all_usable && status.usable;
      json += (i ? ",\n  " : "\n  ") + KeyStatusJson(status);
    }
    json += std::string("\n], \"ok\": ") + (all_usable ? "true" : "false") + "}\n";
    AnswerJson(response, all_usable ? 200 : 503, json);
  });
}

}  // namespace quelvo
