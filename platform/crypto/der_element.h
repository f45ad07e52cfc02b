// Walking DER by hand where the bytes as they stand matter (a certificate
// inside a bundle or a bag), rather than what an encoder would make of them.
#pragma once

#include <string_view>

namespace quelvo::crypto_detail {

// Takes the first element off `in`: its tag (low-tag-number form only), its
// content and the whole element with its header. False, with `in` as it
// was, for anything but a definite length that fits in `in`.
bool NextDerElement(std::string_view& in, unsigned char& tag, std::string_view& content,
                    std::string_view& whole);

// The content of the first element of `in` when its tag is `tag`, taken off
// `in`; false otherwise.
bool NextDerElement(std::string_view& in, unsigned char tag, std::string_view& content);

}  // namespace quelvo::crypto_detail
