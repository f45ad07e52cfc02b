/*
 * Reads a size limit from an environment variable by the same decimal-plus-suffix rules that
 * Settings::Size applies to a member.
 */
#include "platform/size_setting.h"

#include <cstdlib>
#include <limits>
#include <string>

#include "platform/exception.h"

namespace quelvo {

std::uint64_t SizeSetting(const char* name, std::uint64_t fallback) {
  const char* setting = std::getenv(name);
  // An empty value counts as unset.
  if (!setting || !*setting) return fallback;
  std::string text(setting);
  auto invalid = [&]() { return Exception(std::string(name) + " is not a size: \"" + text + "\""); };
  std::uint64_t value = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (value > (std::numeric_limits<std::uint64_t>::max() - (text[i] - '0')) / 10) throw invalid();
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  // A value with no leading digit, as in "K" or "-1", is an error.
  if (i == 0) throw invalid();
  int shift = 0;
  if (i + 1 == text.size()) {
    switch (text[i]) {
      case 'k': case 'K': shift = 10; break;
      case 'm': case 'M': shift = 20; break;
      case 'g': case 'G': shift = 30; break;
      default: throw invalid();
    }
  } else if (i != text.size()) {
    throw invalid();
  }
  // Refuses values that the shift would push past 64 bits; "16G" gives 16 << 30 = 17179869184.
  if (value > (std::numeric_limits<std::uint64_t>::max() >> shift)) throw invalid();
  return value << shift;
}

}  // namespace quelvo
