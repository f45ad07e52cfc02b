/*
 * Cuts a text into fields by first rewriting every separator outside double quotes as "|", then
 * counting "|" boundaries, so an existing "|" also ends a field.
 */
#include "x509cert/extract_field.h"

#include <algorithm>

namespace quelvo {

std::u16string ExtractField(const std::u16string& text, std::int32_t field, char16_t separator,
                            bool trim) {
  if (text.empty() || field < 1) return {};
  std::u16string marked = text;
  bool in_quotes = false;
  for (char16_t& c : marked) {
    // A quote flips the state before the separator test, and quotes are removed only after the
    // field is cut.
    if (c == u'"') in_quotes = !in_quotes;
    if (c == separator && !in_quotes) c = u'|';
  }
  std::u16string result;
  std::int32_t index = 1;
  std::size_t start = 0;
  for (;;) {
    std::size_t bar = marked.find(u'|', start);
    if (index == field) {
      result = marked.substr(start, bar == std::u16string::npos ? std::u16string::npos : bar - start);
      break;
    }
    if (bar == std::u16string::npos) return {};
    start = bar + 1;
    ++index;
  }
  std::erase(result, u'"');
  if (trim) {
    auto blank = [](char16_t c) { return c <= u' '; };
    // The end is trimmed first, and the forward search stops there, so an all-blank field becomes
    // empty.
    auto end = std::find_if_not(result.rbegin(), result.rend(), blank).base();
    auto begin = std::find_if_not(result.begin(), end, blank);
    result = std::u16string(begin, end);
  }
  return result;
}

}  // namespace quelvo
