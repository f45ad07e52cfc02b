// Standard base64 (RFC 4648 alphabet, "=" padding).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelvo {

std::string EncodeBase64(std::string_view bytes);
// Decodes base64 text, skipping white space; nullopt for any other
// character outside the alphabet or a malformed length.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace quelvo
