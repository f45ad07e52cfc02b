/*
 * Decodes base64 without any validation. A 128-entry table maps the alphabet and sends every other
 * character to 63, and text is read in whole four-character groups, with bytes trimmed for
 * trailing "=".
 */
#include "platform/base64_decoder.h"

#include <array>

namespace quelvo {
namespace {

constexpr std::array<unsigned char, 128> MakeValues() {
  std::array<unsigned char, 128> v{};
  for (auto& x : v) x = 63;
  for (int i = 0; i < 26; ++i) {
    v['A' + i] = static_cast<unsigned char>(i);
    v['a' + i] = static_cast<unsigned char>(26 + i);
  }
  for (int i = 0; i < 10; ++i) v['0' + i] = static_cast<unsigned char>(52 + i);
  v['+'] = 62;
  v['/'] = 63;
  return v;
}
constexpr auto kValues = MakeValues();

// Code units of 128 and above also count as 63.
unsigned ValueOf(char16_t ch) { return ch < 128 ? kValues[ch] : 63; }

}  // namespace

std::string DecodeBase64Loose(std::u16string_view text) {
  // One to three trailing characters are dropped, so "TWFu9" decodes only "TWFu".
  text = text.substr(0, text.size() / 4 * 4);
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    unsigned v = ValueOf(text[i]) << 18 | ValueOf(text[i + 1]) << 12 |
                 ValueOf(text[i + 2]) << 6 | ValueOf(text[i + 3]);
    out.push_back(static_cast<char>(v >> 16));
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
  }
  // "TQ==" first yields three bytes, and two are popped, leaving "M". text[size-2] exists here
  // because the trimmed text is non-empty, so it holds at least four characters.
  if (!text.empty() && text.back() == u'=') {
    out.pop_back();
    if (text[text.size() - 2] == u'=') out.pop_back();
  }
  return out;
}

}  // namespace quelvo
