// Elements and their attributes (namespace declarations are attributes too).
#pragma once

#include <string>

#include "xmlsec/dom/xml_dom_node.h"

namespace quelvo {

class TElXMLDOMAttr;

inline constexpr char16_t kXmlNamespaceURI[] = u"http://www.w3.org/XML/1998/namespace";
inline constexpr char16_t kXmlnsNamespaceURI[] = u"http://www.w3.org/2000/xmlns/";

class TElXMLDOMElement : public TElXMLDOMContainerNode {
 public:
  static bool IsKind(TElXMLNodeType type) { return type == ntElement; }

  std::u16string_view TagName() const { return fName->Qualified(); }
  const TElXMLName& Name() const { return *fName; }
  // Renames by program; the namespace URI is left as it is.
  void SetPrefix(const std::u16string& prefix);
  void SetNamespaceURI(const std::u16string& uri);

  // The attribute list in order; NextSibling walks it.
  TElXMLDOMAttr* FirstAttribute() const;
  TElXMLDOMAttr* LastAttribute() const;
  TElXMLDOMNamedNodeMap Attributes() { return TElXMLDOMNamedNodeMap(this); }
  bool HasAttributes() const { return fFirstAttribute != nullptr; }

  // By node name (prefix ":" local name).
  std::u16string GetAttribute(const std::u16string& name) const;
  TElXMLDOMAttr* GetAttributeNode(const std::u16string& name) const;
  bool HasAttribute(const std::u16string& name) const { return GetAttributeNode(name) != nullptr; }
  void RemoveAttribute(const std::u16string& name);
  std::u16string GetAttributeNS(const std::u16string& namespaceURI,
                                const std::u16string& localName) const;
  TElXMLDOMAttr* GetAttributeNodeNS(const std::u16string& namespaceURI,
                                    const std::u16string& localName) const;
  // Sets the value of the attribute named `name`, or appends a new one with
  // that local name and no prefix. EXMLDOMSyntax "SetAttribute w/ empty name".
  void SetAttribute(const std::u16string& name, const std::u16string& value);
  // Sets or appends a namespaced attribute ("xmlns" alone is the default
  // declaration), then brings this subtree's prefixes in line.
  // EXMLDOMSyntax "SetAttributeNS w/ empty name".
  void SetAttributeNS(const std::u16string& namespaceURI, const std::u16string& name,
                      const std::u16string& value);
  // Adds an attribute made by CreateAttribute(NS); see SetNamedItemNS.
  TElXMLDOMAttr* SetAttributeNode(TElXMLDOMAttr* attr);
  // Detaches `attr` from this element and returns it.
  TElXMLDOMAttr* RemoveAttributeNode(TElXMLDOMAttr* attr);

  // The namespace bound to `prefix` here: the nearest "xmlns:" + prefix
  // declaration on this element or an ancestor ("xmlns:" alone for the
  // default namespace); "xml" is always bound.
  std::u16string GetCurrentNSURI(const std::u16string& prefix) const;

  // Adds to the tree the declarations this element needs for its own names
  // and its attributes' (see TElXMLNamespaceFixup). Writers do not call it:
  // they work the same out on the side.
  void FixNamespaces();

  bool DisablePrefixUpdate() const { return fFlags & kDisablePrefixUpdate; }
  // Set on copies made for exclusive canonicalisation.
  bool ExclCanon() const { return fFlags & kExclCanon; }
  void SetExclCanon(bool value);

 private:
  explicit TElXMLDOMElement(const TElXMLName* name, const std::u16string* namespaceURI)
      : TElXMLDOMContainerNode(ntElement), fName(name), fNamespaceURI(namespaceURI) {}

  TElXMLNodeLink fFirstAttribute;
  const TElXMLName* fName;              // local name and prefix
  const std::u16string* fNamespaceURI;  // interned; never null

  friend class TElXMLArena;
  friend class TElXMLDOMNode;
  friend class TElXMLDOMNamedNodeMap;
  friend class TElXMLDOMLinks;
  friend class TElXMLDOMDocument;
  friend class TElXMLParser;
};

// An attribute. Its value is held as children: text nodes and entity
// references, as they were read.
class TElXMLDOMAttr : public TElXMLDOMContainerNode {
 public:
  static bool IsKind(TElXMLNodeType type) { return type == ntAttribute; }

  const TElXMLName& Name() const { return *fName; }
  void SetPrefix(const std::u16string& prefix);
  void SetNamespaceURI(const std::u16string& uri);
  bool IsNamespaceDeclaration() const { return fName->Prefix() == u"xmlns"; }

  TElXMLDOMElement* OwnerElement() const { return static_cast<TElXMLDOMElement*>(fParentNode.get()); }
  std::u16string Value() const { return NodeValue(); }
  // Replaces the children by one text node and marks the value as set by
  // program (Specified).
  void SetValue(const std::u16string& value) { SetNodeValue(value); }

  // The quote the value was written with: apostrophe or double quote.
  char16_t Quote() const { return fFlags & kApostrophe ? u'\'' : u'"'; }
  // EXMLDOMIndexSize "TElXMLDOMCharacterData: invalid attribute quote".
  void SetQuote(char16_t quote);
  // True once the value was set by program, false as read from input.
  bool Specified() const { return fFlags & kSpecified; }
  void SetSpecified(bool value);

 private:
  explicit TElXMLDOMAttr(const TElXMLName* name, const std::u16string* namespaceURI)
      : TElXMLDOMContainerNode(ntAttribute), fName(name), fNamespaceURI(namespaceURI) {}

  std::int32_t fIndex = 0;  // position in the element's attribute list
  const TElXMLName* fName;
  const std::u16string* fNamespaceURI;

  friend class TElXMLArena;
  friend class TElXMLDOMNode;
  friend class TElXMLDOMElement;
  friend class TElXMLDOMNamedNodeMap;
  friend class TElXMLDOMLinks;
  friend class TElXMLDOMDocument;
  friend class TElXMLParser;
};

}  // namespace quelvo
