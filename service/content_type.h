// What the program reads from a content type: the UTF-8 charset mark and the
// multipart/form-data media type.
#pragma once

#include <string_view>

namespace quelvo {

// True when the upper-cased content type contains both "CHARSET" and "UTF-8".
bool NamesUtf8Charset(std::u16string_view content_type);

// True when it starts with "multipart/form-data", compared case-sensitively.
bool IsMultipartFormData(std::u16string_view content_type);

// True when the media type (before any parameter, without regard to case)
// is application/xml, text/xml or application/<anything>+xml: the body is
// then the document itself.
bool IsXmlMediaType(std::u16string_view content_type);

}  // namespace quelvo
