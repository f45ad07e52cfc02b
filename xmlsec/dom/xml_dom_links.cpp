/*
 * Maintains the sibling lists used for both child lists and attribute lists. Each list hangs from
 * a head link and runs forward through fNextSibling to a null end. The head's fPreviousSibling
 * points at the tail, so appending and finding the last node take constant time. Attributes also
 * carry an index equal to their position, kept current by every link and unlink. Changes that
 * shift existing positions bump the document's child-order version; plain appends do not, since
 * earlier positions stay put.
 */
#include "xmlsec/dom/internal/xml_dom_links.h"

namespace quelvo {

void TElXMLDOMLinks::Renumber(TElXMLDOMNode* node, std::int32_t index) {
  // Numbers node and each later sibling consecutively from index; only attribute lists may be
  // passed.
  for (TElXMLDOMNode* n = node; n; n = n->NextSibling()) static_cast<TElXMLDOMAttr*>(n)->fIndex = index++;
}

void TElXMLDOMLinks::SetIndex(TElXMLDOMNode* node, std::int32_t index) {
  if (node->NodeType() == ntAttribute) static_cast<TElXMLDOMAttr*>(node)->fIndex = index;
}

void TElXMLDOMLinks::Link(TElXMLNodeLink& head, TElXMLDOMNode* parent, TElXMLDOMNode* child,
                         TElXMLDOMNode* before) {
  child->fParentNode = parent;
  if (!head) {
    head = child;
    // A lone node is its own previous link, being both head and tail.
    child->fPreviousSibling = child;
    child->fNextSibling = nullptr;
    SetIndex(child, 0);
    return;
  }
  TElXMLDOMNode* last = head->fPreviousSibling;
  if (!before) {
    last->fNextSibling = child;
    child->fPreviousSibling = last;
    child->fNextSibling = nullptr;
    head->fPreviousSibling = child;
    // An appended attribute takes the tail's index plus one, so nothing else needs renumbering.
    if (child->fNodeType == ntAttribute) SetIndex(child, static_cast<TElXMLDOMAttr*>(last)->fIndex + 1);
    return;
  }
  ++child->OwnerDocument()->fChildOrderVersion;
  child->fNextSibling = before;
  if (before == head) {
    child->fPreviousSibling = last;
    head = child;
  } else {
    child->fPreviousSibling = before->fPreviousSibling;
    before->fPreviousSibling->fNextSibling = child;
  }
  before->fPreviousSibling = child;
  // Everything from the inserted node on shifts by one: inserting before index 1 gives the new
  // node 1, and the old 1 and 2 become 2 and 3.
  if (child->fNodeType == ntAttribute)
    Renumber(child, child == head ? 0 : static_cast<TElXMLDOMAttr*>(child->fPreviousSibling.get())->fIndex + 1);
}

void TElXMLDOMLinks::Unlink(TElXMLNodeLink& head, TElXMLDOMNode* child) {
  ++child->OwnerDocument()->fChildOrderVersion;
  TElXMLDOMNode* next = child->fNextSibling;
  if (child == head) {
    head = next;
    if (next) next->fPreviousSibling = child->fPreviousSibling;
  } else {
    child->fPreviousSibling->fNextSibling = next;
    if (next)
      next->fPreviousSibling = child->fPreviousSibling;
    else
      head->fPreviousSibling = child->fPreviousSibling;
  }
  // Later attributes close the gap by taking the removed one's index onward.
  if (child->fNodeType == ntAttribute) Renumber(next, static_cast<TElXMLDOMAttr*>(child)->fIndex);
  child->fParentNode = nullptr;
  child->fPreviousSibling = child->fNextSibling = nullptr;
  SetIndex(child, 0);
}

void TElXMLDOMLinks::Clear(TElXMLNodeLink& head) {
  if (head) ++head->OwnerDocument()->fChildOrderVersion;
  for (TElXMLDOMNode* n = head; n;) {
    TElXMLDOMNode* next = n->fNextSibling;
    n->fParentNode = nullptr;
    n->fPreviousSibling = n->fNextSibling = nullptr;
    SetIndex(n, 0);
    n = next;
  }
  head = nullptr;
}

}  // namespace quelvo
