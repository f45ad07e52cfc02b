/*
 * Converts between UTF-8, UTF-16 and Latin-1. One template, DecodeUtf8Prefix, does all UTF-8
 * checking and decoding, stopping at the first malformed sequence. It writes code units through an
 * output that is either a UTF-16 buffer or NoUnits, which discards them so the same walk can serve
 * for validation alone. The encoders go the other way, turning code points or UTF-16 text into
 * UTF-8, with lone surrogates replaced.
 */
#include "platform/unicode.h"

#include "platform/exception.h"

namespace quelvo {

namespace {

// Writes nothing: for checking alone.
struct NoUnits {
  // Behaves as an output iterator whose dereference, increment and assignment do nothing.
  NoUnits& operator*() { return *this; }
  NoUnits& operator++(int) { return *this; }
  void operator=(char16_t) {}
};

// Decodes well-formed UTF-8 from the start of `bytes` into `out`, which has
// room for one unit a byte; returns how many bytes were read, all of them
// when the bytes are well-formed.
template <class Out>
std::size_t DecodeUtf8Prefix(std::string_view bytes, Out& o) {
  const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* p = begin;
  const auto* end = p + bytes.size();
  while (p < end) {
    unsigned char b = *p;
    if (b < 0x80) {
      *o++ = b;
      ++p;
      continue;
    }
    int extra;
    char32_t cp;
    char32_t min;
    // C0 and C1 could only start overlong two-byte forms, and F5 to FF start nothing valid, so
    // those leads stop decoding.
    if (b >= 0xC2 && b <= 0xDF) { extra = 1; cp = b & 0x1F; min = 0x80; }
    else if (b >= 0xE0 && b <= 0xEF) { extra = 2; cp = b & 0x0F; min = 0x800; }
    else if (b >= 0xF0 && b <= 0xF4) { extra = 3; cp = b & 0x07; min = 0x10000; }
    else break;
    // Too few bytes are left for the sequence: E2 82 at the end stops here, as extra is 2.
    if (end - p <= extra) break;
    int i = 1;
    for (; i <= extra && (p[i] & 0xC0) == 0x80; ++i) cp = (cp << 6) | (p[i] & 0x3F);
    // Rejects missing continuations, overlong forms such as E0 80 80 (cp 0, below min 0x800),
    // values past U+10FFFF and encoded surrogates.
    if (i <= extra || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) break;
    // Code points from U+10000 up become a surrogate pair: U+1F600 gives D83D DE00.
    if (cp < 0x10000) {
      *o++ = static_cast<char16_t>(cp);
    } else {
      *o++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
    p += extra + 1;
  }
  return static_cast<std::size_t>(p - begin);
}

}  // namespace

std::optional<std::u16string> TryUtf8ToUtf16(std::string_view bytes) {
  // Never more units than bytes: written in place, cut to size at the end.
  std::u16string out(bytes.size(), u'\0');
  char16_t* o = out.data();
  if (DecodeUtf8Prefix(bytes, o) != bytes.size()) return std::nullopt;
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

std::size_t MalformedUtf8Offset(std::string_view bytes) {
  NoUnits none;
  std::size_t read = DecodeUtf8Prefix(bytes, none);
  // Returns npos when every byte decoded, otherwise the offset where the first malformed sequence
  // starts.
  return read == bytes.size() ? std::string_view::npos : read;
}

bool IsWellFormedUtf8(std::string_view bytes) { return MalformedUtf8Offset(bytes) == std::string_view::npos; }

std::u16string Utf8ToUtf16(std::string_view bytes) {
  auto text = TryUtf8ToUtf16(bytes);
  if (!text)
    throw EEncodingError("No mapping for the Unicode character exists in the target multi-byte code page");
  return std::move(*text);
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
    return;
  }
  cp -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // U+00E9 gives C3 A9.
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  AppendUtf16AsUtf8(out, text);
  return out;
}

std::size_t AppendAsciiRun(std::string& out, std::u16string_view text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && text[end] < 0x80) ++end;
  if (end == from) return from;
  std::size_t at = out.size();
  out.resize(at + (end - from));
  for (char* p = out.data() + at; from < end; ++from) *p++ = static_cast<char>(text[from]);
  return end;
}

void AppendUtf16AsUtf8(std::string& out, std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Copies any ASCII run at once; i then points at the first unit outside it, and the loop's
    // increment steps past the unit handled below.
    i = AppendAsciiRun(out, text, i);
    if (i == text.size()) break;
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // D83D DE00 combines to 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A surrogate without its partner becomes U+FFFD.
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
}

std::u16string Latin1ToUtf16(std::string_view bytes) {
  std::u16string out(bytes.size(), u'\0');
  // Each Latin-1 byte is the code point of the same value.
  for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = static_cast<unsigned char>(bytes[i]);
  return out;
}

}  // namespace quelvo
