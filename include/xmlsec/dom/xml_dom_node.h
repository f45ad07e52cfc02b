// The base of every node of the engine's document tree, the live child list
// and the attribute map view.
#pragma once

#include <cstdint>
#include <string>

#include "xmlsec/dom/xml_canonicalization_method.h"
#include "xmlsec/dom/xml_dom_storage.h"

namespace quelvo {

class TElXMLDOMDocument;
class TElXMLDOMNode;
class TElXMLDOMElement;
class TElXMLDOMAttr;
class TElXMLDOMNodeList;

enum TElXMLNodeType : std::uint8_t {
  ntElement = 1,
  ntAttribute = 2,
  ntText = 3,
  ntCDATASection = 4,
  ntEntityReference = 5,
  ntEntity = 6,
  ntProcessingInstruction = 7,
  ntComment = 8,
  ntDocument = 9,
  ntDocumentType = 10,
  ntDocumentFragment = 11,
  ntNotation = 12,
};

// A link held by a node: 32 bits (see TElXMLArenaRegion).
using TElXMLNodeLink = TElXMLArenaRef<TElXMLDOMNode>;

// The document a node's arena belongs to (the holder of the link).
TElXMLDOMNode* OwnerDocumentNode(const void* inArena);

// The parent link. The document itself lives outside the arena; a node
// whose parent it is records that, and finds it through its arena block.
class TElXMLParentLink {
 public:
  TElXMLParentLink() = default;
  TElXMLParentLink(TElXMLDOMNode* parent)  // NOLINT: stands in for a pointer
      : offset_(!parent || TElXMLArenaRegion::Contains(parent) ? TElXMLArenaRegion::OffsetOf(parent)
                                                              : kOwnerDocument) {}

  TElXMLDOMNode* get() const {
    return offset_ == kOwnerDocument ? OwnerDocumentNode(this)
                                     : static_cast<TElXMLDOMNode*>(TElXMLArenaRegion::AtOffset(offset_));
  }
  operator TElXMLDOMNode*() const { return get(); }  // NOLINT

 private:
  static constexpr std::uint32_t kOwnerDocument = 1;
  std::uint32_t offset_ = 0;
};

// Nodes are made only by the document's factories and live in its arena
// until the document goes; removing a node from the tree does not free it.
// Nothing here recurses on the depth of the tree.
//
// Links: siblings form a doubly linked list under the parent. An attribute
// has no parent node; its siblings are the other attributes of its element
// in list order. RelativeIndex is the position in the list: kept by an
// attribute, counted for the other nodes.
class TElXMLDOMNode {
 public:
  TElXMLDOMNode(const TElXMLDOMNode&) = delete;
  TElXMLDOMNode& operator=(const TElXMLDOMNode&) = delete;

  TElXMLNodeType NodeType() const { return fNodeType; }
  // "#text", "#comment", ... or the qualified name of elements and attributes.
  std::u16string_view NodeName() const;
  // Empty for elements, documents and the other kinds that hold no text.
  // An attribute's value is the text of its children with character
  // references and the predefined entities resolved.
  std::u16string NodeValue() const;
  void SetNodeValue(const std::u16string& value);
  // Views into the interned name: valid while the document lives.
  std::u16string_view LocalName() const;
  std::u16string_view Prefix() const;
  const std::u16string& NamespaceURI() const;

  TElXMLDOMNode* ParentNode() const { return fNodeType == ntAttribute ? nullptr : fParentNode.get(); }
  TElXMLDOMNode* FirstChild() const;
  TElXMLDOMNode* LastChild() const;
  TElXMLDOMNode* PreviousSibling() const;
  TElXMLDOMNode* NextSibling() const { return fNextSibling; }
  // The document the node belongs to; a document is its own owner.
  TElXMLDOMDocument* OwnerDocument() const;
  std::int32_t RelativeIndex() const;
  TElXMLDOMNodeList ChildNodes() const;
  bool HasChildNodes() const { return FirstChild() != nullptr; }
  bool Loaded() const { return true; }

  // Tree operations (errors: EXMLDOMWrongDocument, EXMLDOMNotSupported,
  // EXMLDOMHierarchyRequest). Inserting an element brings its names in line
  // with the namespace declarations in scope at its new place.
  TElXMLDOMNode* AppendChild(TElXMLDOMNode* newChild);
  TElXMLDOMNode* AppendChild(TElXMLDOMNode* newChild, bool disablePrefixUpdate);
  TElXMLDOMNode* InsertBefore(TElXMLDOMNode* newChild, TElXMLDOMNode* refChild);
  TElXMLDOMNode* ReplaceChild(TElXMLDOMNode* newChild, TElXMLDOMNode* oldChild);
  TElXMLDOMNode* RemoveChild(TElXMLDOMNode* oldChild);
  // A copy in the same document, without parent.
  TElXMLDOMNode* CloneNode(bool deep);
  // The first child whose node name is exactly `nodeName`; with `deep`, each
  // child's subtree is searched (depth first) before its next sibling.
  TElXMLDOMNode* FindNode(const std::u16string& nodeName, bool deep = false) const;

  // Writing (implemented with the writer): the plain form of this node, and
  // the subtree canonical form; `referenceNode` null means the parent.
  // Neither changes the tree.
  std::u16string OuterXML() const;
  std::u16string GetOuterXMLCanonical(TElXMLCanonicalizationMethod method,
                                      const std::u16string& inclNSPrefixList = u"",
                                      const TElXMLDOMNode* referenceNode = nullptr) const;
  std::u16string GetOuterXMLCanonical(TElXMLCanonicalizationMethod method,
                                      const TElXMLDOMNode* referenceNode) const {
    return GetOuterXMLCanonical(method, u"", referenceNode);
  }

  // Checked downcast: null when the node is not of kind T.
  template <class T>
  T* As() {
    return T::IsKind(fNodeType) ? static_cast<T*>(this) : nullptr;
  }
  template <class T>
  const T* As() const {
    return T::IsKind(fNodeType) ? static_cast<const T*>(this) : nullptr;
  }

 protected:
  explicit TElXMLDOMNode(TElXMLNodeType type) : fNodeType(type) {}
  ~TElXMLDOMNode() = default;

  // Flag bits of fFlags, by kind.
  static constexpr std::uint8_t kDisablePrefixUpdate = 1;  // element
  static constexpr std::uint8_t kExclCanon = 2;            // element
  static constexpr std::uint8_t kSpecified = 1;            // attribute
  static constexpr std::uint8_t kApostrophe = 2;           // attribute: its quote

  bool IsContainer() const;

  // For an attribute: the element it belongs to.
  TElXMLParentLink fParentNode;
  // The first child's previous link points to the last child (and the first
  // attribute's to the last attribute), so containers keep one link.
  TElXMLNodeLink fPreviousSibling;
  TElXMLNodeLink fNextSibling;
  TElXMLNodeType fNodeType;
  std::uint8_t fFlags = 0;

  friend class TElXMLDOMTree;
  friend class TElXMLDOMLinks;
  friend class TElXMLParser;
  friend class TElXMLDOMElement;
  friend class TElXMLDOMDocument;
  friend class TElXMLDOMNamedNodeMap;
};

// A node that has children (elements, attributes, documents, fragments,
// document types).
class TElXMLDOMContainerNode : public TElXMLDOMNode {
 public:
  static bool IsKind(TElXMLNodeType type) {
    return type == ntElement || type == ntAttribute || type == ntDocument || type == ntDocumentFragment ||
           type == ntDocumentType;
  }

 protected:
  using TElXMLDOMNode::TElXMLDOMNode;
  ~TElXMLDOMContainerNode() = default;

  TElXMLNodeLink fFirstChild;

  friend class TElXMLDOMNode;
  friend class TElXMLDOMLinks;
  friend class TElXMLParser;
};

inline bool TElXMLDOMNode::IsContainer() const { return TElXMLDOMContainerNode::IsKind(fNodeType); }

// A live view of one node's children, filtered by local name and namespace
// URI ("*" matches anything). Cheap to copy; valid as long as the node.
class TElXMLDOMNodeList {
 public:
  TElXMLDOMNodeList(const TElXMLDOMNode* node, std::u16string localName = u"*",
                    std::u16string namespaceURI = u"*");

  std::int32_t Length() const;
  // The index-th matching child (0-based), or null.
  TElXMLDOMNode* GetItem(std::int32_t index) const;

 private:
  bool Matches(const TElXMLDOMNode* child) const;

  const TElXMLDOMNode* node_;
  std::u16string local_name_;
  std::u16string namespace_uri_;
  // Remembers the last hit and its position, so that walking the list in
  // order stays linear, for as long as no child is inserted before another
  // or removed (see TElXMLDOMDocument::ChildOrderVersion).
  mutable TElXMLDOMNode* cached_node_ = nullptr;
  mutable std::int32_t cached_index_ = 0;
  mutable std::uint32_t cached_version_ = 0;
};

// The ordered attribute list of an element, as a view. Cheap to copy.
class TElXMLDOMNamedNodeMap {
 public:
  explicit TElXMLDOMNamedNodeMap(TElXMLDOMElement* element) : element_(element) {}

  std::int32_t Length() const;
  TElXMLDOMAttr* GetItem(std::int32_t index) const;
  TElXMLDOMAttr* GetNamedItem(const std::u16string& nodeName) const;
  TElXMLDOMAttr* GetNamedItemNS(const std::u16string& namespaceURI,
                                const std::u16string& localName) const;
  // Adds `attr` or replaces the attribute of the same namespace URI and local
  // name in its place; returns the replaced one. EXMLDOMInUseAttribute
  // "NamedNodeMap.SetNamedItemNS" when `attr` already belongs to an element.
  TElXMLDOMAttr* SetNamedItemNS(TElXMLDOMAttr* attr);
  // Detaches and returns the attribute, or null.
  TElXMLDOMAttr* RemoveNamedItem(const std::u16string& nodeName);

 private:
  TElXMLDOMElement* element_;
};

}  // namespace quelvo
