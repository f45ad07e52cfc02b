// ExtractField: one field of a separated text, with double quotes protecting
// separators inside a field.
#pragma once

#include <cstdint>
#include <string>

namespace quelvo {

// Field `field` (counted from 1) of `text` split at `separator` outside
// double quotes and at every "|"; double quotes are dropped from the field.
// Empty when there are fewer fields. With `trim`, characters up to U+0020
// are removed from both ends.
std::u16string ExtractField(const std::u16string& text, std::int32_t field, char16_t separator,
                            bool trim);

}  // namespace quelvo
