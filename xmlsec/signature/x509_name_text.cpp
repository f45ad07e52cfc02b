/*
 * Turns certificate name attributes and serial bytes into the UTF-16 text written inside X509Data.
 * Type names, escapes and digits are produced as ASCII and widened with Ascii.
 */
#include "xmlsec/signature/x509_name_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace quelvo {
namespace {

struct TypeName {
  const char* oid;
  const char16_t* name;
};
constexpr TypeName kTypeNames[] = {
    {"2.5.4.3", u"CN"},  {"2.5.4.6", u"C"},  {"2.5.4.10", u"O"},
    {"2.5.4.11", u"OU"}, {"1.2.840.113549.1.9.1", u"E"},
    {"2.5.4.7", u"L"},   {"2.5.4.8", u"ST"}, {"2.5.4.9", u"STREET"},
    {"0.9.2342.19200300.100.1.1", u"UID"},
    {"0.9.2342.19200300.100.1.25", u"DC"},
};

// Widens each byte to one code unit; it is called here only with ASCII text.
std::u16string Ascii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

std::u16string TypeText(const std::string& oid) {
  for (const TypeName& t : kTypeNames)
    if (oid == t.oid) return t.name;
  // An identifier missing from the table is written in its dotted form.
  return Ascii(oid);
}

void AppendHexEscape(std::u16string& out, char16_t c) {
  char buf[8];
  // Called only with characters below U+0020 or a space, so two hex digits always suffice; for
  // example, a tab gives "\09".
  std::snprintf(buf, sizeof buf, "\\%02X", static_cast<unsigned>(c));
  out += Ascii(buf);
}

void AppendEscapedValue(std::u16string& out, const std::u16string& value) {
  std::size_t first = 0;
  while (first < value.size() && value[first] <= u' ') ++first;
  std::size_t last = value.size();
  while (last > first && value[last - 1] <= u' ') --last;
  for (std::size_t i = 0; i < value.size(); ++i) {
    char16_t c = value[i];
    bool edge = i < first || i >= last;
    if (c < u' ' || (edge && c == u' ')) {
      AppendHexEscape(out, c);
    } else if (c == u'#' && i == 0) {
      out += u"\\#";
    } else {
      if (std::u16string_view(u",=+<>\\;\"").find(c) != std::u16string_view::npos) out.push_back(u'\\');
      out.push_back(c);
    }
  }
}

}  // namespace

std::u16string DistinguishedNameText(const std::vector<TElX509Certificate::NameAttribute>& name) {
  std::u16string out;
  // Attributes are read from back to front, so the last attribute is written first.
  for (auto it = name.rbegin(); it != name.rend(); ++it) {
    if (!out.empty()) out += u", ";
    out += TypeText(it->oid);
    out.push_back(u'=');
    AppendEscapedValue(out, it->value);
  }
  return out;
}

std::u16string SerialNumberText(std::string_view serial, bool hex) {
  if (hex) {
    std::u16string out;
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    for (unsigned char b : serial) {
      // Each byte gives two digits with its leading zero kept; for example, 0x0A gives "0A".
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
    }
    return out;
  }
  // Repeated division by 10^9 of the big-endian number, nine digits a group.
  std::vector<std::uint32_t> digits(serial.begin(), serial.end());
  // Masking undoes sign extension where char is signed, leaving each entry a base-256 digit.
  for (auto& d : digits) d &= 0xFF;
  std::vector<std::uint32_t> groups;
  while (std::any_of(digits.begin(), digits.end(), [](std::uint32_t d) { return d != 0; })) {
    std::uint64_t rest = 0;
    for (auto& d : digits) {
      // Each pass divides the number by 10^9, leaving the quotient in digits and storing the
      // remainder as the next nine-digit group, lowest group first. For example, bytes 01 00 give
      // groups {256}.
      std::uint64_t cur = (rest << 8) | d;
      d = static_cast<std::uint32_t>(cur / 1000000000u);
      rest = cur % 1000000000u;
    }
    groups.push_back(static_cast<std::uint32_t>(rest));
  }
  // No bytes, or only zero bytes, give "0".
  if (groups.empty()) return u"0";
  std::string text = std::to_string(groups.back());
  // The top group is unpadded and lower groups are zero-padded to nine digits, so groups {5, 1}
  // (lowest first) give "1000000005".
  for (auto it = groups.rbegin() + 1; it != groups.rend(); ++it) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%09u", static_cast<unsigned>(*it));
    text += buf;
  }
  return Ascii(text);
}

}  // namespace quelvo
