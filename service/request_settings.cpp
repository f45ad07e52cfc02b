/*
 * Swaps the request's QUELVO_ variables into the process environment for the object's lifetime,
 * recording each previous value so the destructor can restore it.
 */
#include "service/request_settings.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace quelvo {
namespace {

constexpr std::string_view kSettingPrefix = "QUELVO_";

}  // namespace

TRequestSettings::TRequestSettings(const char* const* variables) {
  for (const char* const* entry = variables; entry && *entry; ++entry) {
    std::string_view text = *entry;
    std::size_t equals = text.find('=');
    // Entries without "=" or without the QUELVO_ prefix are skipped; a null list counts as empty.
    if (equals == std::string_view::npos || !text.starts_with(kSettingPrefix)) continue;
    std::string name(text.substr(0, equals));
    // Read before setenv replaces it, so a name given twice records the request's first value as
    // the second entry's earlier value.
    const char* before = std::getenv(name.c_str());
    replaced_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
    ::setenv(name.c_str(), std::string(text.substr(equals + 1)).c_str(), 1);
  }
}

TRequestSettings::~TRequestSettings() {
  // In reverse, so a name the request gave twice gets its first value back.
  for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it) {
    if (it->second)
      ::setenv(it->first.c_str(), it->second->c_str(), 1);
    else
      ::unsetenv(it->first.c_str());
  }
}

}  // namespace quelvo
