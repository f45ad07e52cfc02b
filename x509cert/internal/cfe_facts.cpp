/*
 * Reads facts from a CFE held in the engine's DOM tree: the CFE element of an envelope child, its
 * own XML Signature and that signature's DigestValue, and the TipoCFE, Serie and Nro that identify
 * it. The lookups scan direct children only, except ReadCFEIdentity, which walks the subtree.
 * ChildNamed keeps the first match and LastChildNamed the last, so a repeated element resolves
 * differently depending on which helper a caller uses. SignedCfeDigestValue gives empty text
 * rather than anything that is not base64.
 */
#include "x509cert/internal/cfe_facts.h"

#include "platform/ascii.h"
#include "platform/unicode.h"
#include "xmlsec/dom/xml_dom_tree.h"
#include "xmlsec/dom/xml_entity_text.h"
#include "xmlsec/signature/algorithm_uris.h"

namespace quelvo {
namespace {

// Narrows the view from both ends, so only one copy is made; an empty or all-blank text yields an
// empty string.
std::u16string Trimmed(std::u16string_view text) {
  while (!text.empty() && IsXmlBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsXmlBlank(text.back())) text.remove_suffix(1);
  return std::u16string(text);
}

// An empty namespaceURI matches any namespace. Only direct children are looked at, and text,
// comments and other non-element nodes fail the As cast and are skipped.
TElXMLDOMElement* ChildNamed(const TElXMLDOMNode* node, std::u16string_view localName,
                             std::u16string_view namespaceURI = {}) {
  for (TElXMLDOMNode* child = node->FirstChild(); child; child = child->NextSibling()) {
    TElXMLDOMElement* element = child->As<TElXMLDOMElement>();
    if (element && element->LocalName() == localName &&
        (namespaceURI.empty() || element->NamespaceURI() == namespaceURI))
      return element;
  }
  return nullptr;
}

// The last child element of `node` with this local name (and namespace,
// when one is given).
TElXMLDOMElement* LastChildNamed(const TElXMLDOMNode* node, std::u16string_view localName,
                                 std::u16string_view namespaceURI = {}) {
  // Each match overwrites the previous one, so a later sibling with the same name wins; null when
  // nothing matches.
  TElXMLDOMElement* found = nullptr;
  for (TElXMLDOMNode* child = node->FirstChild(); child; child = child->NextSibling()) {
    TElXMLDOMElement* element = child->As<TElXMLDOMElement>();
    if (element && element->LocalName() == localName &&
        (namespaceURI.empty() || element->NamespaceURI() == namespaceURI))
      found = element;
  }
  return found;
}

// Accepts only A-Z, a-z, 0-9, '+', '/' and '=', so any white space or line break inside the value
// rejects it; an empty text passes.
bool IsBase64Text(std::u16string_view text) {
  for (char16_t c : text)
    if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' ||
          c == u'/' || c == u'='))
      return false;
  return true;
}

}  // namespace

std::u16string SignedCfeDigestValue(const TElXMLDOMDocument& document) {
  TElXMLDOMElement* root = document.DocumentElement();
  if (!root) return {};
  // A root without a CFE child is taken as the CFE itself, as for a document whose root is the
  // CFE.
  TElXMLDOMElement* cfe = LastChildNamed(root, u"CFE");
  // The Signature must be in the XML Signature namespace. The loop below then descends one level
  // per step and leaves null at the first missing step.
  TElXMLDOMElement* node = LastChildNamed(cfe ? cfe : root, u"Signature", kXmlDsigNamespace);
  for (std::u16string_view step : {u"SignedInfo", u"Reference", u"DigestValue"})
    if (node) node = LastChildNamed(node, step, kXmlDsigNamespace);
  if (!node) return {};
  // Entity references are expanded through AppendEntityText and other character-data children
  // appended as stored, so a value split over several nodes joins into one.
  std::u16string text;
  for (TElXMLDOMNode* child = node->FirstChild(); child; child = child->NextSibling()) {
    if (const auto* reference = child->As<TElXMLDOMEntityReference>())
      AppendEntityText(*reference, text);
    else if (const auto* data = child->As<TElXMLDOMCharacterData>())
      data->StoredData().AppendTo(text);
  }
  // It goes into a header line: base64 text only.
  return IsBase64Text(text) ? text : std::u16string();
}

bool IsCFEUnitName(std::string_view localName) { return localName == "CFE" || localName == "CFE_Adenda"; }

TElXMLDOMElement* FirstChildElement(const TElXMLDOMNode* node) {
  for (TElXMLDOMNode* child = node->FirstChild(); child; child = child->NextSibling())
    if (TElXMLDOMElement* element = child->As<TElXMLDOMElement>()) return element;
  return nullptr;
}

// A CFE_Adenda, or any other name, is searched for its first direct CFE child; SignCFEUnit reports
// null as an error.
TElXMLDOMElement* CFEOfUnit(TElXMLDOMElement* unit) {
  if (unit->LocalName() == u"CFE") return unit;
  return ChildNamed(unit, u"CFE");
}

// A later Signature sibling wins, and a Signature nested deeper than a direct child is not seen.
TElXMLDOMElement* OwnSignatureOf(const TElXMLDOMElement* cfe) {
  TElXMLDOMElement* found = nullptr;
  for (TElXMLDOMNode* child = cfe->FirstChild(); child; child = child->NextSibling()) {
    TElXMLDOMElement* element = child->As<TElXMLDOMElement>();
    if (element && element->LocalName() == u"Signature" && element->NamespaceURI() == kXmlDsigNamespace)
      found = element;
  }
  return found;
}

// Each step takes the first match, so with several references the first Reference's digest is
// returned; any missing step gives an empty string.
std::string FirstDigestValue(const TElXMLDOMElement* signature) {
  const TElXMLDOMElement* signedInfo = ChildNamed(signature, u"SignedInfo", kXmlDsigNamespace);
  const TElXMLDOMElement* reference = signedInfo ? ChildNamed(signedInfo, u"Reference", kXmlDsigNamespace) : nullptr;
  const TElXMLDOMElement* digest = reference ? ChildNamed(reference, u"DigestValue", kXmlDsigNamespace) : nullptr;
  if (!digest) return {};
  std::string value;
  // White space inside the value, such as base64 wrapped over lines, is dropped; each character is
  // narrowed to char by cast, which leaves base64 ASCII unchanged.
  for (char16_t c : ElementText(digest))
    if (!IsXmlBlank(c)) value.push_back(static_cast<char>(c));
  return value;
}

// Only text and CDATA children count; text inside child elements is left out. The joined text is
// trimmed once, so "  A" then "\n" gives "A".
std::u16string ElementText(const TElXMLDOMElement* element) {
  std::u16string text;
  for (TElXMLDOMNode* child = element->FirstChild(); child; child = child->NextSibling())
    if (child->NodeType() == ntText || child->NodeType() == ntCDATASection) text += child->NodeValue();
  return Trimmed(text);
}

TCFEIdentity ReadCFEIdentity(const TElXMLDOMElement* cfe) {
  TCFEIdentity identity;
  // The first callback's result decides whether to descend. Non-elements and any Signature are not
  // entered, so values inside a signature are never read.
  TElXMLDOMTree::Walk(
      cfe,
      [&](const TElXMLDOMNode* node) {
        const TElXMLDOMElement* element = node->As<TElXMLDOMElement>();
        if (!element) return false;
        const std::u16string_view name = element->LocalName();
        std::optional<std::string>* field = name == u"TipoCFE" ? &identity.tipo
                                            : name == u"Serie" ? &identity.serie
                                            : name == u"Nro"   ? &identity.nro
                                                               : nullptr;
        // Only the first occurrence of each name is kept; later ones, deeper or further on, do not
        // overwrite it.
        if (field && !*field) *field = Utf16ToUtf8(ElementText(element));
        return name != u"Signature";
      },
      [](const TElXMLDOMNode*) {});
  return identity;
}

std::string DescribeCFE(int index, const TCFEIdentity& identity) {
  // The index is shown as passed; SignCFEUnit passes 1-based numbers.
  std::string text = "CFE " + std::to_string(index);
  // Either Serie or Nro is enough for the parenthesis, with "-" for the missing one: serie "A" and
  // no nro gives "CFE 3 (Serie A, Nro -)".
  if (identity.serie || identity.nro) {
    text += " (Serie " + identity.serie.value_or("-") + ", Nro " + identity.nro.value_or("-") + ")";
  }
  return text;
}

}  // namespace quelvo
