// Attribute-value normalisation (XML 1.0, section 3.3.3): a literal tab,
// line feed or carriage return in a value is read as a space (a character
// reference stays the character it names), and the value of an attribute
// declared with a type other than CDATA has its spaces collapsed.
#pragma once

#include <string>
#include <string_view>

namespace quelvo {

// Tab, line feed and carriage return are ASCII: UTF-8 is read byte by byte.
bool HasLiteralWhitespace(std::u16string_view text);
bool HasLiteralWhitespace(std::string_view utf8);
// `text` with each tab, line feed and carriage return made a space.
std::u16string WhitespaceAsSpaces(std::u16string_view text);
std::string WhitespaceAsSpaces(std::string_view utf8);
// `text` without leading and trailing spaces, each inner run of spaces made
// one (only U+0020: a tab that came from a reference stays).
std::u16string CollapseSpaces(std::u16string_view text);

}  // namespace quelvo
