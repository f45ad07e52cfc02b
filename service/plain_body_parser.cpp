/*
 * Turns a request body into form fields. ParseRequestBody picks multipart or URL-encoded parsing
 * by content type. The URL-encoded path decodes the bytes to UTF-16 and splits them with
 * ForEachFormField, then URL-decodes each field into ContentFields after checking the field limit.
 */
#include "platform/charset.h"
#include "platform/unicode.h"
#include "service/body_parsers.h"
#include "service/content_type.h"
#include "service/url_decode.h"

namespace quelvo {
namespace {

bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

}  // namespace

// Splits on unquoted "&" and on line breaks. A "&" where a field would start gives an empty field,
// so a=1&&b=2 yields a=1, an empty field and b=2, while a trailing "&" yields nothing more.
void ForEachFormField(std::u16string_view text, const std::function<void(std::u16string_view)>& field) {
  std::size_t i = 0;
  while (true) {
    while (i < text.size() && IsLineBreak(text[i])) ++i;
    if (i >= text.size()) break;
    if (text[i] == u'&') {
      field({});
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
    std::u16string_view found = text.substr(start, i - start);
    // A field opening with a quote keeps only the text up to the next quote, so "x&y"z gives x&y.
    if (found.starts_with(u'"')) {
      found.remove_prefix(1);
      found = found.substr(0, found.find(u'"'));
    }
    field(found);
    if (i < text.size() && text[i] == u'&') ++i;
  }
}

void RequireRoomForField(const TParsedBody& body, std::size_t max_fields) {
  // Checked before each addition, so with max_fields 3 the fourth field throws; files already in
  // the body count toward the limit too.
  if (body.ContentFields.Count() + body.Files.size() >= max_fields)
    throw ETooManyFormFields("Request body holds more than " + std::to_string(max_fields) +
                             " form fields (QUELVO_MAX_FORM_FIELDS)");
}

void ParsePlainBody(std::string_view raw, std::u16string_view content_type, std::size_t max_fields,
                    TParsedBody& body) {
  std::u16string text = NamesUtf8Charset(content_type) ? Utf8ToUtf16(raw) : AnsiToUnicode(raw);
  ForEachFormField(text, [&](std::u16string_view field) {
    RequireRoomForField(body, max_fields);
    body.ContentFields.Add(UrlDecode(field));
  });
}

TParsedBody ParseRequestBody(std::string_view raw, std::u16string_view content_type,
                             std::int64_t content_length, std::size_t max_fields) {
  TParsedBody body;
  // A zero or negative length returns an empty body without looking at raw; a content type that is
  // neither kind also leaves it empty.
  if (content_length <= 0) return body;
  if (IsMultipartFormData(content_type))
    ParseMultipartBody(raw, content_type, max_fields, body);
  else if (IsUrlEncodedForm(content_type))
    ParsePlainBody(raw, content_type, max_fields, body);
  return body;
}

}  // namespace quelvo
