// Joins xml:base values the way Canonical XML 1.1 carries them into a
// document subset: RFC 3986 reference resolution, keeping the leading ".."
// segments a relative base cannot resolve.
#pragma once

#include <string>
#include <string_view>

namespace quelvo {

// `reference` resolved against `base` (RFC 3986, section 5.2). Either may be
// relative; a base whose last segment is "." or ".." counts as a directory.
std::u16string JoinUriReferences(std::u16string_view base, std::u16string_view reference);

}  // namespace quelvo
