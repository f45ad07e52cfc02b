/*
 * Decodes a form field by building raw bytes first and reading them as UTF-8 only once at the end.
 * Plus signs and percent escapes give single bytes, ASCII passes through, and any other UTF-16
 * unit is re-encoded as UTF-8. This lets escaped multi-byte sequences and literal non-ASCII
 * characters mix in one field.
 */
#include "service/url_decode.h"

#include "platform/ascii.h"
#include "platform/exception.h"
#include "platform/unicode.h"

namespace quelvo {
namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::u16string UrlDecode(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'+') {
      bytes.push_back(' ');
    } else if (c == u'%') {
      std::size_t after = i + 1;
      if (after < text.size() && text[after] == u'%') {
        bytes.push_back('%');
        i = after;
        continue;
      }
      // This catches a "%" with fewer than two characters after it: in "a%4", size 3 minus after 2
      // leaves 1.
      if (text.size() - after < 2)
        throw EConvertError("Error decoding URL style (%XX) encoded string at position " +
                            std::to_string(after));
      int high = HexDigitValue(text[after]);
      int low = HexDigitValue(text[after + 1]);
      if (high < 0 || low < 0)
        throw EConvertError("Invalid URL encoded character (%" + Utf16ToUtf8(text.substr(after, 2)) +
                            ") at position " + std::to_string(after));
      // For example, "%C3" gives high 12 and low 3, so byte 195; it may be half of a UTF-8 pair
      // that only the final decoding joins.
      bytes.push_back(static_cast<char>(high * 16 + low));
      i = after + 1;
    } else if (c < 0x80) {
      bytes.push_back(static_cast<char>(c));
    } else if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // For example, the pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      AppendUtf8(bytes, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else {
      // A surrogate without its partner is written as U+FFFD, since it has no UTF-8 form of its
      // own.
      AppendUtf8(bytes, IsHighSurrogate(c) || IsLowSurrogate(c) ? char32_t(0xFFFD) : char32_t(c));
    }
  }
  return Utf8ToUtf16(bytes);
}

}  // namespace quelvo
