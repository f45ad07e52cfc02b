#include "xmldoc/stored_text.h"

#include "platform/unicode.h"

namespace quelvo {
namespace {

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The first byte of a lone surrogate's three-byte form, and the range its
// second byte is in.
constexpr unsigned char kSurrogateLead = 0xED;
constexpr unsigned char kSurrogateSecondMin = 0xA0;

}  // namespace

void AppendStoredText(std::string& out, std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    i = AppendAsciiRun(out, text, i);
    if (i == text.size()) break;
    char32_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(out, c);  // a lone surrogate too, by its value
  }
}

std::string StoredText(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  AppendStoredText(out, text);
  return out;
}

std::string StoredTextOfBytes(std::string_view bytes, const SingleByteCharset& charset) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char b : bytes) {
    char16_t c = charset.ToUnicode(static_cast<unsigned char>(b));
    if (c < 0x80)
      out.push_back(static_cast<char>(c));
    else
      AppendUtf8(out, c);
  }
  return out;
}

std::u16string TextOfStored(std::string_view stored) {
  // Never more units than bytes: written in place, cut to size at the end.
  std::u16string out(stored.size(), u'\0');
  char16_t* o = out.data();
  const auto* p = reinterpret_cast<const unsigned char*>(stored.data());
  const auto* const end = p + stored.size();
  while (p < end) {
    unsigned char b = *p;
    if (b < 0x80) {
      *o++ = b;
      ++p;
      continue;
    }
    const int extra = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    if (end - p <= extra) break;  // cut off: stored text never is
    char32_t cp = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (p[k] & 0x3F);
    p += extra + 1;
    if (cp < 0x10000) {
      *o++ = static_cast<char16_t>(cp);
    } else {
      *o++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

void ReplaceLoneSurrogates(std::string& stored) {
  for (std::size_t at = stored.find(static_cast<char>(kSurrogateLead)); at != std::string::npos;
       at = stored.find(static_cast<char>(kSurrogateLead), at + 1)) {
    if (at + 2 >= stored.size() || static_cast<unsigned char>(stored[at + 1]) < kSurrogateSecondMin) continue;
    stored.replace(at, 3, "\xEF\xBF\xBD");  // U+FFFD, three bytes as well
  }
}

}  // namespace quelvo
