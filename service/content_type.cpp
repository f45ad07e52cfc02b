#include "service/content_type.h"

#include <string>

namespace quelvo {

bool NamesUtf8Charset(std::u16string_view content_type) {
  std::u16string upper(content_type);
  for (char16_t& c : upper)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return upper.find(u"CHARSET") != std::u16string::npos && upper.find(u"UTF-8") != std::u16string::npos;
}

bool IsMultipartFormData(std::u16string_view content_type) {
  return content_type.starts_with(u"multipart/form-data");
}

}  // namespace quelvo
