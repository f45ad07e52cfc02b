// The document component keeps its text as UTF-8 bytes. A UTF-16 unit that
// is half of no pair (lines added by program, or UTF-16 read without
// refusing malformed text, may hold one) is kept in the three-byte form of
// its value, so that the 16-bit properties give back the very units that
// came in; UTF-8 written out holds U+FFFD in its place.
#pragma once

#include <string>
#include <string_view>

#include "platform/charset.h"

namespace quelvo {

// Appends the stored form of `text` to `out`.
void AppendStoredText(std::string& out, std::u16string_view text);
std::string StoredText(std::u16string_view text);
// The stored form of single-byte text in `charset`.
std::string StoredTextOfBytes(std::string_view bytes, const SingleByteCharset& charset);
// The UTF-16 text of stored bytes.
std::u16string TextOfStored(std::string_view stored);
// Stored bytes as UTF-8 to write out: a lone surrogate becomes U+FFFD.
void ReplaceLoneSurrogates(std::string& stored);

}  // namespace quelvo
