/*
 * Reads of the tree that verification builds on. They cover the text of an element's character
 * data and entity references, and the child elements with a check that only whitespace lies
 * between them. They also cover a name test, an ancestor test, and two walks over the whole
 * document that gather elements by local name and the URIs declared for a prefix. None of the
 * functions changes the tree, and the walks collect results in the order the visitor meets nodes.
 */
#include "xmlsec/verify/element_lookup.h"

#include <algorithm>

#include "platform/unicode.h"
#include "xmlsec/dom/xml_dom_tree.h"
#include "xmlsec/dom/xml_entity_text.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {

std::u16string ElementText(const TElXMLDOMElement& element) {
  std::u16string text;
  for (TElXMLDOMNode* child = element.FirstChild(); child; child = child->NextSibling()) {
    // Comments and processing instructions add nothing, and each entity reference adds the text
    // AppendEntityText gives for it.
    if (child->NodeType() == ntText || child->NodeType() == ntCDATASection)
      child->As<TElXMLDOMCharacterData>()->StoredData().AppendTo(text);
    else if (auto* reference = child->As<TElXMLDOMEntityReference>())
      AppendEntityText(*reference, text);
  }
  return text;
}

std::vector<TElXMLDOMElement*> ChildElements(const TElXMLDOMElement& element) {
  std::vector<TElXMLDOMElement*> children;
  for (TElXMLDOMNode* child = element.FirstChild(); child; child = child->NextSibling()) {
    if (auto* e = child->As<TElXMLDOMElement>()) {
      children.push_back(e);
    } else if (child->NodeType() == ntText || child->NodeType() == ntCDATASection ||
               child->NodeType() == ntEntityReference) {
      std::u16string text;
      if (auto* reference = child->As<TElXMLDOMEntityReference>())
        AppendEntityText(*reference, text);
      else
        child->As<TElXMLDOMCharacterData>()->StoredData().AppendTo(text);
      // Only space, tab, newline and carriage return may lie between child elements, so any other
      // character, even one an entity reference stands for, makes the element malformed. Comments
      // and processing instructions among the children are passed over.
      for (char16_t c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
          throw EElXMLSecurityError("Malformed signature: text in " + Utf16ToUtf8(element.TagName()));
    }
  }
  return children;
}

bool IsElement(const TElXMLDOMElement* element, std::u16string_view namespaceUri, std::u16string_view localName) {
  return element && element->LocalName() == localName && element->NamespaceURI() == namespaceUri;
}

// Climbs the parent chain from node, so a null node gives false and node == scope gives true at
// once.
bool IsInside(const TElXMLDOMNode* node, const TElXMLDOMNode* scope) {
  for (; node; node = node->ParentNode())
    if (node == scope) return true;
  return false;
}

std::vector<TElXMLDOMElement*> ElementsByLocalName(TElXMLDOMDocument& document, std::u16string_view localName) {
  std::vector<TElXMLDOMElement*> found;
  TElXMLDOMTree::Walk(
      &document,
      [&](TElXMLDOMNode* node) {
        auto* element = node->As<TElXMLDOMElement>();
        if (element && element->LocalName() == localName) found.push_back(element);
        return element != nullptr || node == &document;
      },
      [](TElXMLDOMNode*) {});
  return found;
}

std::vector<std::u16string> DeclaredNamespaces(TElXMLDOMDocument& document, std::u16string_view prefix) {
  std::vector<std::u16string> uris;
  TElXMLDOMTree::Walk(
      &document,
      [&](TElXMLDOMNode* node) {
        auto* element = node->As<TElXMLDOMElement>();
        for (TElXMLDOMAttr* a = element ? element->FirstAttribute() : nullptr; a;
             a = static_cast<TElXMLDOMAttr*>(a->NextSibling())) {
          // The linear search keeps each URI once, at its first place: a prefix declared for the
          // same URI on three elements yields one entry.
          if (!a->IsNamespaceDeclaration() || a->Name().Local() != prefix) continue;
          std::u16string uri = a->Value();
          if (std::find(uris.begin(), uris.end(), uri) == uris.end()) uris.push_back(std::move(uri));
        }
        return element != nullptr || node == &document;
      },
      [](TElXMLDOMNode*) {});
  return uris;
}

}  // namespace quelvo
