// The name characters of XML 1.0 (Fifth Edition): which characters may
// start a name and which may continue one.
#pragma once

#include <cstdint>

namespace quelvo {

class TElXMLNameChars {
 public:
  // A letter, "_", ":" or another NameStartChar.
  static bool IsNameStart(char16_t c) { return Test(Tables().start, c); }
  // A name-start character, a digit, "." or "-", or another NameChar.
  static bool IsNameChar(char16_t c) { return Test(Tables().name, c); }

  // The bit tables themselves, for loops that test many characters.
  struct Bits {
    std::uint64_t start[1024];
    std::uint64_t name[1024];
    bool IsNameStart(char16_t c) const { return Test(start, c); }
    bool IsNameChar(char16_t c) const { return Test(name, c); }
  };
  // Built once per process on first use; C++ guards the construction.
  static const Bits& Tables();

 private:
  static bool Test(const std::uint64_t* bits, char16_t c) { return (bits[c >> 6] >> (c & 63)) & 1; }
};

}  // namespace quelvo
