/*
 * Implements attribute access on elements, attribute nodes, and the named node map over each
 * element's attribute list. That list runs forward from fFirstAttribute, and the head's previous
 * link points at the tail. Lookups scan the list by qualified name, or by namespace URI and local
 * part. Insertions and removals go through TElXMLDOMLinks, which keeps each attribute's stored
 * index equal to its position. Names and URIs are interned in the owning document's arena, so
 * setters swap pointers instead of editing strings. The named node map is only a view over one
 * element.
 */
#include "xmlsec/dom/xml_dom_element.h"

#include "xmlsec/dom/internal/xml_dom_links.h"
#include "xmlsec/dom/xml_dom_document.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

// Attribute lists link only attributes, so this sibling cast holds for any node taken from such a
// list.
TElXMLDOMAttr* Next(const TElXMLDOMNode* attr) { return static_cast<TElXMLDOMAttr*>(attr->NextSibling()); }

}  // namespace

// ---- TElXMLDOMElement ----

void TElXMLDOMElement::SetPrefix(const std::u16string& prefix) {
  // Builds a new interned name from the given prefix and the current local part; the namespace URI
  // stays as it is.
  fName = OwnerDocument()->Arena().Name(prefix, fName->Local());
}

void TElXMLDOMElement::SetNamespaceURI(const std::u16string& uri) {
  fNamespaceURI = OwnerDocument()->Arena().Uri(uri);
}

TElXMLDOMAttr* TElXMLDOMElement::FirstAttribute() const { return static_cast<TElXMLDOMAttr*>(fFirstAttribute.get()); }

TElXMLDOMAttr* TElXMLDOMElement::LastAttribute() const {
  // The head's previous link holds the tail, so no scan is needed; with no attributes the result
  // is null.
  return fFirstAttribute ? static_cast<TElXMLDOMAttr*>(fFirstAttribute->fPreviousSibling.get()) : nullptr;
}

// Linear scan comparing the full qualified name, prefix included; the first match wins.
TElXMLDOMAttr* TElXMLDOMElement::GetAttributeNode(const std::u16string& name) const {
  for (TElXMLDOMAttr* a = FirstAttribute(); a; a = Next(a))
    if (a->fName->Qualified() == name) return a;
  return nullptr;
}

std::u16string TElXMLDOMElement::GetAttribute(const std::u16string& name) const {
  TElXMLDOMAttr* attr = GetAttributeNode(name);
  // A missing attribute and one with an empty value both give an empty string.
  return attr ? attr->NodeValue() : std::u16string();
}

void TElXMLDOMElement::RemoveAttribute(const std::u16string& name) {
  if (TElXMLDOMAttr* attr = GetAttributeNode(name)) RemoveAttributeNode(attr);
}

TElXMLDOMAttr* TElXMLDOMElement::GetAttributeNodeNS(const std::u16string& namespaceURI,
                                                   const std::u16string& localName) const {
  // Matches on namespace URI and local part only, so the prefix plays no part.
  for (TElXMLDOMAttr* a = FirstAttribute(); a; a = Next(a))
    if (*a->fNamespaceURI == namespaceURI && a->fName->Local() == localName) return a;
  return nullptr;
}

std::u16string TElXMLDOMElement::GetAttributeNS(const std::u16string& namespaceURI,
                                                const std::u16string& localName) const {
  TElXMLDOMAttr* attr = GetAttributeNodeNS(namespaceURI, localName);
  return attr ? attr->NodeValue() : std::u16string();
}

void TElXMLDOMElement::SetAttribute(const std::u16string& name, const std::u16string& value) {
  if (name.empty()) throw EXMLDOMSyntax("SetAttribute w/ empty name");
  // An existing attribute is reused by qualified name whatever its namespace URI, so only its
  // value changes.
  TElXMLDOMAttr* attr = GetAttributeNode(name);
  if (!attr) {
    TElXMLArena& arena = OwnerDocument()->Arena();
    // The whole given name, colon included, becomes the local part under an empty prefix, with an
    // empty namespace URI.
    attr = arena.New<TElXMLDOMAttr>(arena.Name(u"", name), arena.Uri(u""));
    TElXMLDOMLinks::AppendAttribute(this, attr);
  }
  attr->SetNodeValue(value);
}

void TElXMLDOMElement::SetAttributeNS(const std::u16string& namespaceURI, const std::u16string& name,
                                      const std::u16string& value) {
  TElXMLArena& arena = OwnerDocument()->Arena();
  // A bare "xmlns" is interned with prefix xmlns and an empty local part, so the default
  // declaration counts as a declaration below; other names get their parts from the arena's
  // one-argument Name.
  const TElXMLName* qname = name == u"xmlns" ? arena.Name(u"xmlns", u"") : arena.Name(name);
  if (qname->Local().empty() && qname->Prefix() != u"xmlns") throw EXMLDOMSyntax("SetAttributeNS w/ empty name");
  bool declaration = qname->Prefix() == u"xmlns";
  TElXMLDOMAttr* attr = nullptr;
  for (TElXMLDOMAttr* a = FirstAttribute(); a && !attr; a = Next(a)) {
    // Declarations are matched by name alone: one read from input has no
    // namespace URI, and a second declaration of the same prefix on one
    // element would make the output ill-formed.
    if (a->fName->Qualified() == qname->Qualified() && (declaration || *a->fNamespaceURI == namespaceURI))
      attr = a;
  }
  if (!attr) {
    attr = arena.New<TElXMLDOMAttr>(qname, arena.Uri(namespaceURI));
    TElXMLDOMLinks::AppendAttribute(this, attr);
  }
  attr->SetNodeValue(value);
  // A default declaration set on an element with no namespace URI gives the element that URI:
  // xmlns=V on an element with an empty URI makes its URI V. An element that already has a URI
  // keeps it.
  if (declaration && qname->Local().empty() && fNamespaceURI->empty()) fNamespaceURI = arena.Uri(value);
  // Runs after every call, whether the attribute was new or reused.
  TElXMLDOMLinks::UpdatePrefixes(this);
}

TElXMLDOMAttr* TElXMLDOMElement::SetAttributeNode(TElXMLDOMAttr* attr) { return Attributes().SetNamedItemNS(attr); }

TElXMLDOMAttr* TElXMLDOMElement::RemoveAttributeNode(TElXMLDOMAttr* attr) {
  // Only an attribute linked to this element can be removed; null or another element's attribute
  // throws.
  if (!attr || attr->fParentNode.get() != this) throw EXMLDOMHierarchyRequest("Element.RemoveAttributeNode");
  // Unlink clears the attribute's parent and links and renumbers the later attributes, so the
  // returned node can be attached again.
  TElXMLDOMLinks::Unlink(fFirstAttribute, attr);
  return attr;
}

std::u16string TElXMLDOMElement::GetCurrentNSURI(const std::u16string& prefix) const {
  const std::u16string key = u"xmlns:" + prefix;
  // Walks up through element ancestors only, stopping at the first non-element such as the
  // document; the nearest xmlns:prefix declaration wins.
  for (const TElXMLDOMNode* n = this; n && n->NodeType() == ntElement; n = n->ParentNode()) {
    if (TElXMLDOMAttr* attr = static_cast<const TElXMLDOMElement*>(n)->GetAttributeNode(key))
      return attr->NodeValue();
  }
  // With no declaration found, the xml prefix still resolves to the fixed XML namespace, and every
  // other prefix resolves to an empty string.
  return prefix == u"xml" ? std::u16string(kXmlNamespaceURI) : std::u16string();
}

void TElXMLDOMElement::SetExclCanon(bool value) { TElXMLDOMLinks::SetFlag(this, kExclCanon, value); }

// ---- TElXMLDOMAttr ----

void TElXMLDOMAttr::SetPrefix(const std::u16string& prefix) {
  fName = OwnerDocument()->Arena().Name(prefix, fName->Local());
}

void TElXMLDOMAttr::SetNamespaceURI(const std::u16string& uri) {
  fNamespaceURI = OwnerDocument()->Arena().Uri(uri);
}

void TElXMLDOMAttr::SetQuote(char16_t quote) {
  // Only the two XML quote characters are accepted; the choice is kept as one flag, set for an
  // apostrophe.
  if (quote != u'"' && quote != u'\'')
    throw EXMLDOMIndexSize("TElXMLDOMCharacterData: invalid attribute quote");
  TElXMLDOMLinks::SetFlag(this, kApostrophe, quote == u'\'');
}

void TElXMLDOMAttr::SetSpecified(bool value) { TElXMLDOMLinks::SetFlag(this, kSpecified, value); }

// ---- TElXMLDOMNamedNodeMap ----

std::int32_t TElXMLDOMNamedNodeMap::Length() const {
  TElXMLDOMAttr* last = element_ ? element_->LastAttribute() : nullptr;
  // Stored indexes run from 0 in list order, so the tail's index plus one is the count: for three
  // attributes the tail holds 2, giving 3.
  return last ? last->RelativeIndex() + 1 : 0;
}

TElXMLDOMAttr* TElXMLDOMNamedNodeMap::GetItem(std::int32_t index) const {
  if (!element_ || index < 0) return nullptr;
  // Compares stored indexes instead of counting steps; an index past the end gives null.
  for (TElXMLDOMAttr* a = element_->FirstAttribute(); a; a = Next(a))
    if (a->RelativeIndex() == index) return a;
  return nullptr;
}

TElXMLDOMAttr* TElXMLDOMNamedNodeMap::GetNamedItem(const std::u16string& nodeName) const {
  return element_ ? element_->GetAttributeNode(nodeName) : nullptr;
}

TElXMLDOMAttr* TElXMLDOMNamedNodeMap::GetNamedItemNS(const std::u16string& namespaceURI,
                                                     const std::u16string& localName) const {
  return element_ ? element_->GetAttributeNodeNS(namespaceURI, localName) : nullptr;
}

TElXMLDOMAttr* TElXMLDOMNamedNodeMap::SetNamedItemNS(TElXMLDOMAttr* attr) {
  if (!attr || !element_) return nullptr;
  // The attribute must be detached and must belong to the same document.
  if (attr->fParentNode.get()) throw EXMLDOMInUseAttribute("NamedNodeMap.SetNamedItemNS");
  if (attr->OwnerDocument() != element_->OwnerDocument()) throw EXMLDOMWrongDocument("NamedNodeMap.SetNamedItemNS");
  TElXMLDOMAttr* old = element_->GetAttributeNodeNS(*attr->fNamespaceURI, std::u16string(attr->fName->Local()));
  // A namespace declaration and an ordinary attribute never replace each other, even when URI and
  // local part match, so both stay.
  if (old && old->IsNamespaceDeclaration() != attr->IsNamespaceDeclaration()) old = nullptr;
  // Linking before the old attribute puts the new one in its position, and with no old one it is
  // appended. The old one is unlinked only afterwards and returned; the result is null when
  // nothing was replaced.
  TElXMLDOMLinks::Link(element_->fFirstAttribute, element_, attr, old);
  if (old) TElXMLDOMLinks::Unlink(element_->fFirstAttribute, old);
  return old;
}

TElXMLDOMAttr* TElXMLDOMNamedNodeMap::RemoveNamedItem(const std::u16string& nodeName) {
  TElXMLDOMAttr* attr = GetNamedItem(nodeName);
  // Matches by qualified name; a missing attribute gives null instead of throwing.
  return attr ? element_->RemoveAttributeNode(attr) : nullptr;
}

}  // namespace quelvo
