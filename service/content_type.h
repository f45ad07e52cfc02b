// What the program reads from a content type: the UTF-8 charset mark and the
// media types that choose how a body is read.
#pragma once

#include <string_view>

namespace quelvo {

// True when the upper-cased content type contains both "CHARSET" and "UTF-8".
bool NamesUtf8Charset(std::u16string_view content_type);

// True when it starts with "multipart/form-data", compared case-sensitively.
bool IsMultipartFormData(std::u16string_view content_type);

// True when the body is a URL-encoded form: the media type (before any
// parameter, without regard to case) is application/x-www-form-urlencoded,
// or there is none, as from a client that names no type. Only such bodies
// are form-decoded: a "%" in an XML document or a plain text is no escape.
bool IsUrlEncodedForm(std::u16string_view content_type);

// True when the media type (before any parameter, without regard to case)
// is application/xml, text/xml or application/<anything>+xml: the body is
// then the document itself.
bool IsXmlMediaType(std::u16string_view content_type);

}  // namespace quelvo
