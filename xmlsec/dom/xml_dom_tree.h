// The tree's read-only walk: every traversal of a subtree in document order
// goes through it, and it does not recurse on the depth of the tree.
#pragma once

#include <type_traits>

#include "xmlsec/dom/xml_dom_node.h"

namespace quelvo {

class TElXMLDOMTree {
 public:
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
};

}  // namespace quelvo
