// The UTF-8 of the parser's input window: how long a character is, which
// runs of input may be copied into it as they are, and how a run of it
// becomes the tree's UTF-16. The window holds well-formed UTF-8 in which a
// surrogate may also stand alone in its three-byte form (so each UTF-16 unit
// of a document read from UTF-16 comes back as it was).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quelvo {

// The length of the window character that `lead` starts.
inline std::size_t Utf8SequenceLength(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// The code point of the window character at `p`, whose length is `length`.
inline char32_t DecodeUtf8Char(const unsigned char* p, std::size_t length) {
  switch (length) {
    case 1:
      return p[0];
    case 2:
      return (char32_t(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    case 3:
      return (char32_t(p[0] & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    default:
      return (char32_t(p[0] & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) | (char32_t(p[2] & 0x3F) << 6) |
             (p[3] & 0x3F);
  }
}

// Writes the UTF-8 form of `code` (a surrogate alone in three bytes) to
// `out`; returns its length.
inline std::size_t EncodeUtf8Unit(char32_t code, char* out) {
  if (code < 0x80) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code >> 6));
    out[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (code >> 12));
    out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (code >> 18));
  out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (code & 0x3F));
  return 4;
}

// How many of `count` input bytes at `bytes` already are window UTF-8 in the
// shortest form (a surrogate in three bytes included) and may be copied as
// they are; stops before a CR when `stopAtCR`, before U+FEFF and U+FFFE
// when `stopAtFEFF`, and before a sequence that is malformed or cut at the
// end.
std::size_t WellFormedUtf8Run(const unsigned char* bytes, std::size_t count, bool stopAtCR, bool stopAtFEFF);

// No character of a converted text was refused.
constexpr char32_t kNoBadCharacter = 0xFFFFFFFF;

// Writes the UTF-16 form of the window text `run` to `out`, which has room
// for run.size() units; returns the units written. `bad` receives the first
// character that may not stand in a document (below U+0020 other than TAB,
// LF and CR, or U+FFFE and U+FFFF), or kNoBadCharacter.
std::size_t WindowTextToUtf16(std::string_view run, char16_t* out, char32_t& bad);
// The same, appended to `out`; returns `bad`.
char32_t AppendWindowTextAsUtf16(std::u16string& out, std::string_view run);
// How many UTF-16 units the window text `run` is.
std::size_t WindowTextUtf16Length(std::string_view run);

// What WindowTextToUtf16 would refuse in the window text `run`, without
// converting it: the first character that may not stand in a document, or
// kNoBadCharacter. `ascii` tells whether every byte is below 0x80.
char32_t CheckWindowText(std::string_view run, bool& ascii);

// Appends `text` in the window's form (a pair as four bytes, a surrogate
// without its pair in three); returns whether it was all ASCII.
bool AppendUtf16AsWindowUtf8(std::string& out, std::u16string_view text);

}  // namespace quelvo
