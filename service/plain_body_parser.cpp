#include "platform/charset.h"
#include "platform/unicode.h"
#include "service/body_parsers.h"
#include "service/content_type.h"
#include "service/url_decode.h"

namespace quelvo {
namespace {

bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

}  // namespace

std::vector<std::u16string> SplitFormFields(std::u16string_view text) {
  std::vector<std::u16string> fields;
  std::size_t i = 0;
  while (true) {
    while (i < text.size() && IsLineBreak(text[i])) ++i;
    if (i >= text.size()) break;
    if (text[i] == u'&') {
      fields.emplace_back();
      ++i;
      continue;
    }
    std::size_t start = i;
    bool quoted = false;
    for (; i < text.size(); ++i) {
      char16_t c = text[i];
      if (c == u'"') quoted = !quoted;
      else if (IsLineBreak(c) || (c == u'&' && !quoted)) break;
    }
    std::u16string_view field = text.substr(start, i - start);
    if (field.starts_with(u'"')) {
      field.remove_prefix(1);
      field = field.substr(0, field.find(u'"'));
    }
    fields.emplace_back(field);
    if (i < text.size() && text[i] == u'&') ++i;
  }
  return fields;
}

void ParsePlainBody(std::string_view raw, std::u16string_view content_type, TParsedBody& body) {
  std::u16string text = NamesUtf8Charset(content_type) ? Utf8ToUtf16(raw) : AnsiToUnicode(raw);
  for (const std::u16string& field : SplitFormFields(text)) body.ContentFields.Add(UrlDecode(field));
}

TParsedBody ParseRequestBody(std::string_view raw, std::u16string_view content_type,
                             std::int64_t content_length) {
  TParsedBody body;
  if (content_length <= 0) return body;
  if (IsMultipartFormData(content_type))
    ParseMultipartBody(raw, content_type, body);
  else
    ParsePlainBody(raw, content_type, body);
  return body;
}

}  // namespace quelvo
