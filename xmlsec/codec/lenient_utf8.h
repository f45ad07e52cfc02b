// One step of lenient UTF-8 reading, shared by the UTF-8 codec and the
// parser's input window: a byte below 0xC0 stands for the character of that
// value, continuation bytes give their low six bits whatever their high
// bits, and an ASCII byte is never taken as a continuation byte (a lead byte
// followed by one stands for the character of its value, so the markup and
// text after it stay as they are).
#pragma once

#include <cstddef>

namespace quelvo {

struct LenientUtf8Sequence {
  enum Kind {
    kLeadAlone,  // the lead byte stands for the character of its value
    kCut,        // the sequence goes on past the bytes at hand
    kCharacter,  // `code` (which may lie above U+10FFFF) in `length` bytes
  };
  Kind kind;
  char32_t code = 0;
  std::size_t length = 0;
};

// The sequence that the lead byte bytes[i] (0xC0 and up) starts among the
// `count` bytes at hand.
inline LenientUtf8Sequence ReadLenientUtf8Sequence(const unsigned char* bytes, std::size_t i, std::size_t count) {
  constexpr unsigned char kLeadMask[7] = {0, 0, 0x1F, 0x0F, 0x07, 0x03, 0x01};
  const unsigned char lead = bytes[i];
  const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : lead < 0xFC ? 5 : 6;
  std::size_t seen = 1;
  while (seen < length && i + seen < count && bytes[i + seen] >= 0x80) ++seen;
  if (seen < length && i + seen < count) return {LenientUtf8Sequence::kLeadAlone};
  if (i + length > count) return {LenientUtf8Sequence::kCut};
  char32_t code = lead & kLeadMask[length];
  for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (bytes[i + k] & 0x3F);
  return {LenientUtf8Sequence::kCharacter, code, length};
}

}  // namespace quelvo
