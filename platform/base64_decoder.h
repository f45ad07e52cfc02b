// The base64 decoder component's reading of text, which the signing action
// uses for a base64 request body and the signer for Decode: no character is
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
std::string DecodeBase64Loose(std::u16string_view text);

}  // namespace quelvo
