/*
 * Classifies a request's content type. The XML and form checks compare a trimmed, lower-cased
 * media type taken from before the first ";". The charset and multipart checks look at the raw
 * text: the charset check searches the whole string, and the multipart check compares its start
 * case-sensitively.
 */
#include "service/content_type.h"

#include <string>

#include "platform/ascii.h"

namespace quelvo {
namespace {

// The media type before any parameter, without surrounding blanks, in lower case.
std::u16string MediaType(std::u16string_view content_type) {
  std::u16string media(content_type.substr(0, content_type.find(u';')));
  while (!media.empty() && (media.back() == u' ' || media.back() == u'\t')) media.pop_back();
  std::size_t start = media.find_first_not_of(u" \t");
  // For an all-blank media type, find_first_not_of gives npos, so the whole string is erased and
  // the result is empty, which IsUrlEncodedForm takes as no type.
  media.erase(0, start == std::u16string::npos ? media.size() : start);
  return AsciiLowered(media);
}

}  // namespace

bool NamesUtf8Charset(std::u16string_view content_type) {
  std::u16string lower = AsciiLowered(content_type);
  return lower.find(u"charset") != std::u16string::npos && lower.find(u"utf-8") != std::u16string::npos;
}

bool IsXmlMediaType(std::u16string_view content_type) {
  std::u16string media = MediaType(content_type);
  if (media == u"application/xml" || media == u"text/xml") return true;
  constexpr std::u16string_view kApplication = u"application/", kXmlSuffix = u"+xml";
  // The size test needs at least one character between the prefix and the suffix, so
  // "application/+xml" fails. A further "/", as in "application/a/b+xml", is also refused.
  return media.size() > kApplication.size() + kXmlSuffix.size() && media.starts_with(kApplication) &&
         media.ends_with(kXmlSuffix) && media.find(u'/', kApplication.size()) == std::u16string::npos;
}

bool IsMultipartFormData(std::u16string_view content_type) {
  return content_type.starts_with(u"multipart/form-data");
}

bool IsUrlEncodedForm(std::u16string_view content_type) {
  std::u16string media = MediaType(content_type);
  return media.empty() || media == u"application/x-www-form-urlencoded";
}

}  // namespace quelvo
