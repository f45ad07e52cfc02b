// Fuzzes the action path matcher: input is "mask\ntext". Masks without sets
// are checked against a plain dynamic-programming matcher.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unicode.h"
#include "service/path_pattern.h"

namespace {

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool ReferenceMatch(std::u16string_view text, std::u16string_view mask) {
  // matched[i][j]: the first i mask characters match the first j text characters.
  std::vector<std::vector<bool>> matched(mask.size() + 1, std::vector<bool>(text.size() + 1));
  matched[0][0] = true;
  for (std::size_t i = 1; i <= mask.size(); ++i) {
    char16_t m = mask[i - 1];
    for (std::size_t j = 0; j <= text.size(); ++j) {
      if (m == u'*')
        matched[i][j] = matched[i - 1][j] || (j > 0 && matched[i][j - 1]);
      else
        matched[i][j] = j > 0 && matched[i - 1][j - 1] && (m == u'?' || Lower(m) == Lower(text[j - 1]));
    }
  }
  return matched[mask.size()][text.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t split = input.find('\n');
  if (split == std::string_view::npos) return 0;
  std::u16string mask = quelvo::Latin1ToUtf16(input.substr(0, split));
  std::u16string text = quelvo::Latin1ToUtf16(input.substr(split + 1));
  bool result = quelvo::MatchesMask(text, mask);
  quelvo::TPathPattern(mask).Matches(text);
  if (mask.find(u'[') == std::u16string::npos && mask.size() <= 256 && text.size() <= 256 &&
      result != ReferenceMatch(text, mask))
    __builtin_trap();
  return 0;
}
