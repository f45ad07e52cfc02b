// Link surgery and walks shared by the tree operations, the parser and the
// prefix update; none of them recurses on the depth of the tree.
#pragma once

#include <type_traits>

#include "xmlsec/dom/xml_dom_document.h"

namespace quelvo {

class TElXMLDOMTree {
 public:
  static TElXMLDOMNode*& FirstChildSlot(TElXMLDOMNode* container) {
    return static_cast<TElXMLDOMContainerNode*>(container)->fFirstChild;
  }
  static TElXMLDOMNode*& FirstAttributeSlot(TElXMLDOMElement* element) { return element->fFirstAttribute; }

  // Links `child` (detached) into the list headed by `head`, before `before`
  // (null: at the end), under `parent`; keeps RelativeIndex in order.
  static void Link(TElXMLDOMNode*& head, TElXMLDOMNode* parent, TElXMLDOMNode* child,
                   TElXMLDOMNode* before);
  static void Unlink(TElXMLDOMNode*& head, TElXMLDOMNode* child);
  // Detaches every node of the list in one pass.
  static void Clear(TElXMLDOMNode*& head);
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

  // Visits `root` and everything below it in document order: `enter` on the
  // way down (returning whether to visit the node's children), `leave`
  // after a node's children. Attributes are not visited. A const root gives
  // const nodes. Writers, copy, search and the fix-ups all walk this way.
  template <class Root, class Enter, class Leave>
  static void Walk(Root* root, Enter&& enter, Leave&& leave) {
    using Node = std::conditional_t<std::is_const_v<Root>, const TElXMLDOMNode, TElXMLDOMNode>;
    Node* top = root;
    Node* node = top;
    for (;;) {
      bool descend = enter(node);
      Node* child = descend ? node->FirstChild() : nullptr;
      if (child) {
        node = child;
        continue;
      }
      for (;;) {
        leave(node);
        if (node == top) return;
        if (node->fNextSibling) {
          node = node->fNextSibling;
          break;
        }
        node = node->fParentNode;
      }
    }
  }

  static void SetFlag(TElXMLDOMNode* node, std::uint8_t flag, bool on) {
    node->fFlags = on ? (node->fFlags | flag) : (node->fFlags & ~flag);
  }
  static void SetName(TElXMLDOMElement* e, const TElXMLName* name) { e->fName = name; }
  static void SetName(TElXMLDOMAttr* a, const TElXMLName* name) { a->fName = name; }
  static void SetUri(TElXMLDOMElement* e, const std::u16string* uri) { e->fNamespaceURI = uri; }
  static void SetUri(TElXMLDOMAttr* a, const std::u16string* uri) { a->fNamespaceURI = uri; }
  static const std::u16string* Uri(const TElXMLDOMElement* e) { return e->fNamespaceURI; }
  static const std::u16string* Uri(const TElXMLDOMAttr* a) { return a->fNamespaceURI; }
};

}  // namespace quelvo
