#include "xmlsec/dom/xml_name_chars.h"

#include <initializer_list>

namespace quelvo {
namespace {

struct Range {
  char16_t first, last;
};

// XML 1.0 (Fifth Edition) NameStartChar. Characters beyond the BMP reach
// the parser as surrogate pairs, so both halves count as name characters.
constexpr Range kNameStart[] = {
    {u':', u':'},     {u'A', u'Z'},     {u'_', u'_'},     {u'a', u'z'},     {0x00C0, 0x00D6},
    {0x00D8, 0x00F6}, {0x00F8, 0x02FF}, {0x0370, 0x037D}, {0x037F, 0x1FFF}, {0x200C, 0x200D},
    {0x2070, 0x218F}, {0x2C00, 0x2FEF}, {0x3001, 0xD7FF}, {0xD800, 0xDFFF}, {0xF900, 0xFDCF},
    {0xFDF0, 0xFFFD},
};

// What NameChar adds to NameStartChar.
constexpr Range kNameOnly[] = {
    {u'-', u'-'}, {u'.', u'.'}, {u'0', u'9'}, {0x00B7, 0x00B7}, {0x0300, 0x036F}, {0x203F, 0x2040},
};

template <std::size_t N>
void Mark(std::uint64_t* bits, const Range (&ranges)[N]) {
  for (const Range& r : ranges)
    for (std::uint32_t c = r.first; c <= r.last; ++c) bits[c >> 6] |= std::uint64_t{1} << (c & 63);
}

}  // namespace

const TElXMLNameChars::Bits& TElXMLNameChars::Tables() {
  static const Bits tables = [] {
    Bits b{};
    Mark(b.start, kNameStart);
    Mark(b.name, kNameStart);
    Mark(b.name, kNameOnly);
    return b;
  }();
  return tables;
}

}  // namespace quelvo
