/*
 * Converts certificate names between attribute lists and slash strings. DistinguishedNameString
 * writes short names from a fixed OID table. ReversedDistinguishedName uses ExtractField to put
 * the attributes in reverse order, and ExtractRut reads the characters after the SN=RUC marker.
 */
#include "x509cert/distinguished_name.h"

#include <algorithm>
#include <string_view>

#include "platform/unicode.h"
#include "x509cert/extract_field.h"

namespace quelvo {
namespace {

struct ShortName {
  std::string_view oid;
  std::u16string_view name;
};

constexpr ShortName kShortNames[] = {
    {"2.5.4.6", u"C"},   {"2.5.4.8", u"ST"},  {"2.5.4.7", u"L"},
    {"2.5.4.10", u"O"},  {"2.5.4.11", u"OU"}, {"2.5.4.3", u"CN"},
    {"2.5.4.41", u"N"},  {"2.5.4.42", u"G"},  {"2.5.4.4", u"S"},
    {"2.5.4.43", u"I"},  {"2.5.4.12", u"T"},  {"1.2.840.113549.1.9.1", u"E"},
    {"2.5.4.5", u"SN"},  {"0.9.2342.19200300.100.1.25", u"DC"},
};

std::u16string AttributeName(const std::string& oid) {
  for (const ShortName& entry : kShortNames)
    if (entry.oid == oid) return std::u16string(entry.name);
  // An OID with no short name is written as its dotted identifier, widened from Latin-1.
  return Latin1ToUtf16(oid);
}

}  // namespace

std::u16string DistinguishedNameString(
    const std::vector<TElX509Certificate::NameAttribute>& name) {
  std::u16string text = u"/";
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (i > 0) text += u'/';
    text += AttributeName(name[i].oid);
    text += u'=';
    text += name[i].value;
  }
  return text;
}

std::u16string ReversedDistinguishedName(const std::u16string& slash_string) {
  std::u16string rest = slash_string.empty() ? std::u16string() : slash_string.substr(1);
  std::u16string reversed;
  // The first field of the remaining text is the next attribute, and each step erases that field
  // together with its slash.
  std::u16string token = ExtractField(rest, 1, u'/', false);
  while (!token.empty()) {
    const std::size_t consumed = token.size() + 1;
    if (!reversed.empty()) token += u',';
    // Prepending builds the reverse order: for "/C=UY/O=A" the steps give "C=UY", then "O=A,C=UY".
    reversed = token + reversed;
    // min covers the last field, which has no slash after it to consume.
    rest.erase(0, std::min(consumed, rest.size()));
    token = ExtractField(rest, 1, u'/', false);
  }
  return reversed;
}

std::u16string ExtractRut(const std::u16string& subject_string) {
  static constexpr std::u16string_view kMarker = u"/SN=RUC";
  const std::size_t marker = subject_string.find(kMarker);
  if (marker == std::u16string::npos) return {};
  return subject_string.substr(marker + kMarker.size(), 12);
}

}  // namespace quelvo
