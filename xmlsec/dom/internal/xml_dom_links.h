// The tree's link surgery, for the document model's own code only: the
// parser, the tree operations, the prefix update and the builder. Nothing
// here checks what it is given, and none of it recurses on the depth of the
// tree. Callers outside the document model build through TElXMLDOMBuilder.
#pragma once

#include <cstdint>
#include <string>

#include "xmlsec/dom/xml_dom_document.h"

namespace quelvo {

class TElXMLDOMLinks {
 public:
  static TElXMLNodeLink& FirstChildSlot(TElXMLDOMNode* container) {
    return static_cast<TElXMLDOMContainerNode*>(container)->fFirstChild;
  }
  static TElXMLNodeLink& FirstAttributeSlot(TElXMLDOMElement* element) { return element->fFirstAttribute; }

  // Links `child` (detached) into the list headed by `head`, before `before`
  // (null: at the end), under `parent`; keeps RelativeIndex in order.
  static void Link(TElXMLNodeLink& head, TElXMLDOMNode* parent, TElXMLDOMNode* child,
                   TElXMLDOMNode* before);
  static void Unlink(TElXMLNodeLink& head, TElXMLDOMNode* child);
  // Detaches every node of the list in one pass.
  static void Clear(TElXMLNodeLink& head);
  // Appending at the end during parsing: no checks, constant time.
  static void AppendFast(TElXMLDOMNode* parent, TElXMLDOMNode* child) {
    Link(FirstChildSlot(parent), parent, child, nullptr);
  }
  static void AppendAttribute(TElXMLDOMElement* element, TElXMLDOMAttr* attr) {
    Link(element->fFirstAttribute, element, attr, nullptr);
  }

  // Brings the names of `element` and the elements below it in line with the
  // namespace declarations in scope.
  static void UpdatePrefixes(TElXMLDOMElement* element);

  static void SetFlag(TElXMLDOMNode* node, std::uint8_t flag, bool on) {
    node->fFlags = on ? (node->fFlags | flag) : (node->fFlags & ~flag);
  }
  static void SetName(TElXMLDOMElement* e, const TElXMLName* name) { e->fName = name; }
  static void SetName(TElXMLDOMAttr* a, const TElXMLName* name) { a->fName = name; }
  static void SetUri(TElXMLDOMElement* e, const std::u16string* uri) { e->fNamespaceURI = uri; }
  static void SetUri(TElXMLDOMAttr* a, const std::u16string* uri) { a->fNamespaceURI = uri; }
  static const std::u16string* Uri(const TElXMLDOMElement* e) { return e->fNamespaceURI; }
  static const std::u16string* Uri(const TElXMLDOMAttr* a) { return a->fNamespaceURI; }

 private:
  // Attributes keep their position in their element's list: from `node` on,
  // the positions count up from `index`.
  static void Renumber(TElXMLDOMNode* node, std::int32_t index);
  static void SetIndex(TElXMLDOMNode* node, std::int32_t index);
};

}  // namespace quelvo
