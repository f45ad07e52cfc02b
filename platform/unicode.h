// Conversions between UTF-8 bytes and UTF-16 text at the program's edges.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelvo {

// Strict UTF-8 decoding: nullopt for bytes that are not well-formed UTF-8.
std::optional<std::u16string> TryUtf8ToUtf16(std::string_view bytes);
// Where strict decoding stops: the offset of the first byte that starts no
// well-formed UTF-8 character, npos when there is none.
std::size_t MalformedUtf8Offset(std::string_view bytes);
// Whether strict decoding takes all of `bytes`; nothing is decoded.
bool IsWellFormedUtf8(std::string_view bytes);
// Strict decoding that raises EEncodingError "No mapping for the Unicode
// character exists in the target multi-byte code page" on malformed input.
std::u16string Utf8ToUtf16(std::string_view bytes);
// Encodes UTF-16 as UTF-8; a surrogate pair becomes one four-byte sequence,
// a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// Appends the UTF-8 form of `text`, as Utf16ToUtf8 gives it, to `out`.
void AppendUtf16AsUtf8(std::string& out, std::u16string_view text);
// Appends the run of ASCII characters of `text` that starts at `from`, one
// byte each, in one step (runs of ASCII are most of any document); returns
// where the run ends.
std::size_t AppendAsciiRun(std::string& out, std::u16string_view text, std::size_t from);
// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t code_point);
// Appends the UTF-16 form of one code point (a surrogate pair above U+FFFF).
void AppendUtf16(std::u16string& out, char32_t code_point);
// UTF-16 text from ASCII or Latin-1 bytes, byte value = character code.
std::u16string Latin1ToUtf16(std::string_view bytes);

}  // namespace quelvo
