// Text routines of the signing library: the character transforms the signer
// applies to texts before they are digested, written or returned. All work on
// UTF-16 code units, never fail, and keep no state.
#pragma once

#include <string>
#include <string_view>

namespace quelvo {

// Every character from U+00A1 to U+00FF except the soft hyphen (U+00AD) as a
// decimal character reference ("ñ" -> "&#241;"); everything else unchanged.
std::u16string EscapeLatin1UpperHalf(std::u16string_view source);

// Plain ASCII for a name: escapes "&", drops "<" and ">", folds the Spanish
// accented letters, repairs ñ, ó, í and Ñ whose UTF-8 bytes were read as
// Windows-1252, drops line breaks and the rest of U+0081 and U+008B..U+00FF,
// keeps the first `max_length` code units (0: all) and trims.
std::u16string AsciiFold(std::u16string_view text, int max_length);

// Plain ASCII for serialised XML: escapes every "&" (even one that starts a
// reference), folds the Spanish accented letters, drops the acute accent,
// line breaks and the rest of U+008B..U+00FF. Keeps "<" and ">".
std::u16string AsciiFoldXml(std::u16string_view text);

// Deletes every tab, line feed and carriage return.
std::u16string RemoveTabsAndLineBreaks(std::u16string_view text);

// Removes every character of code 32 or below from both ends.
std::u16string TrimText(std::u16string_view text);
// The same as a view into `text`, for a caller that copies a large text once.
std::u16string_view TrimmedView(std::u16string_view text);

// The text after the first ">" when "<?xml" occurs anywhere in it, else the
// text: a serialised document without its XML declaration.
std::u16string StripXmlDeclaration(std::u16string_view text);
// The same as a view into `text`.
std::u16string_view WithoutXmlDeclaration(std::u16string_view text);

}  // namespace quelvo
