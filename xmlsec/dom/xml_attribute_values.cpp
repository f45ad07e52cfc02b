/*
 * Implements the attribute-value normalisation helpers, and the document type's record of
 * tokenized attributes, kept in fTokenized under keys of element and attribute name.
 */
#include "xmlsec/dom/xml_attribute_values.h"

#include "xmlsec/dom/xml_dom_document_type.h"

namespace quelvo {
namespace {

template <class Char>
bool IsLiteralWhitespace(Char c) {
  // A space is not listed, since it needs no change.
  return c == Char('\t') || c == Char('\n') || c == Char('\r');
}

template <class Char>
bool HasLiteralWhitespaceIn(std::basic_string_view<Char> text) {
  for (Char c : text)
    if (IsLiteralWhitespace(c)) return true;
  return false;
}

template <class Char>
std::basic_string<Char> WhitespaceAsSpacesIn(std::basic_string_view<Char> text) {
  std::basic_string<Char> out(text);
  for (Char& c : out)
    if (IsLiteralWhitespace(c)) c = Char(' ');
  return out;
}

// The NUL keeps pairs apart that plain joining would merge: element "ab" with attribute "c" and
// element "a" with "bc" give different keys.
std::u16string TokenizedKey(std::u16string_view element, std::u16string_view attribute) {
  std::u16string key(element);
  key.push_back(u'\0');
  return key.append(attribute);
}

}  // namespace

bool HasLiteralWhitespace(std::u16string_view text) { return HasLiteralWhitespaceIn(text); }
bool HasLiteralWhitespace(std::string_view utf8) { return HasLiteralWhitespaceIn(utf8); }
std::u16string WhitespaceAsSpaces(std::u16string_view text) { return WhitespaceAsSpacesIn(text); }
std::string WhitespaceAsSpaces(std::string_view utf8) { return WhitespaceAsSpacesIn(utf8); }

std::u16string CollapseSpaces(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    // A space is dropped when it would lead the output or follow a kept space: "  a  b " becomes
    // "a b ", and the trailing space goes below.
    if (c == u' ' && (out.empty() || out.back() == u' ')) continue;
    out.push_back(c);
  }
  if (!out.empty() && out.back() == u' ') out.pop_back();
  return out;
}

bool TElXMLDOMDocumentType::IsTokenizedAttribute(std::u16string_view element, std::u16string_view attribute) const {
  // The empty check avoids building a key when nothing was ever marked.
  return !fTokenized.empty() && fTokenized.count(TokenizedKey(element, attribute)) != 0;
}

void TElXMLDOMDocumentType::MarkTokenizedAttribute(std::u16string_view element, std::u16string_view attribute) {
  fTokenized.insert(TokenizedKey(element, attribute));
}

}  // namespace quelvo
