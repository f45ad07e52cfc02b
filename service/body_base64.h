// The signing action's reading of a base64 request body: no character is
// skipped and none is rejected, so stray characters decode to something
// rather than failing, as clients of the service have always relied on.
#pragma once

#include <string>
#include <string_view>

namespace quelvo {

// Decodes `text` four characters at a time, after cutting its length down to
// a multiple of four. A character outside the base64 alphabet ("=", CR, LF
// and space included) counts as the value 63. When the last character kept is
// "=", the result loses its last byte, and one more when the one before it is
// "=" too.
std::string DecodeBodyBase64(std::u16string_view text);

}  // namespace quelvo
