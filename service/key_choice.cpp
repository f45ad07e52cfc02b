/*
 * Gives the key name a request asks for and checks it before anything is signed: a pinned setting
 * wins over the client's header, and a bad name from either raises ERouteFailure with the status
 * the caller passes.
 */
#include "service/key_choice.h"

#include "platform/unicode.h"
#include "service/config_file.h"
#include "x509cert/key_files.h"
#include "service/route_answers.h"

namespace quelvo {
namespace {

void CheckKey(const std::string& config_dir, const std::string& name, const char* source, int status) {
  // The name's form is checked first, so a file path is only built from a valid key name.
  if (!IsKeyName(name))
    throw ERouteFailure(status, "The key name \"" + name + "\" (" + source +
                                    ") is not valid: 1 to 64 letters, digits, \"_\" or \"-\". Nothing was signed.");
  if (!FileExists(KeyFilePath(config_dir, name)))
    throw ERouteFailure(status, "There is no key \"" + name + "\" (" + source + "). Nothing was signed.");
}

}  // namespace

std::string NamedKey(const TWebRequest& request, const TRouteSettings& settings) {
  if (!settings.pinned_key.empty()) {
    CheckKey(settings.config_dir, settings.pinned_key, "QUELVO_KEY", 500);
    return settings.pinned_key;
  }
  // An empty header skips the checks and returns "", the default choice.
  std::string header = Utf16ToUtf8(request.GetFieldByName("HTTP_QUELVO_KEY"));
  if (!header.empty()) CheckKey(settings.config_dir, header, "header Quelvo-Key", 400);
  return header;
}

}  // namespace quelvo
