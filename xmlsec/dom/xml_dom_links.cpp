#include "xmlsec/dom/internal/xml_dom_links.h"

namespace quelvo {

void TElXMLDOMLinks::Link(TElXMLNodeLink& head, TElXMLDOMNode* parent, TElXMLDOMNode* child,
                         TElXMLDOMNode* before) {
  child->fParentNode = parent;
  if (!head) {
    head = child;
    child->fPreviousSibling = child;
    child->fNextSibling = nullptr;
    child->fRelativeIndex = 0;
    return;
  }
  TElXMLDOMNode* last = head->fPreviousSibling;
  if (!before) {
    last->fNextSibling = child;
    child->fPreviousSibling = last;
    child->fNextSibling = nullptr;
    head->fPreviousSibling = child;
    child->fRelativeIndex = last->fRelativeIndex + 1;
    return;
  }
  child->fNextSibling = before;
  if (before == head) {
    child->fPreviousSibling = last;
    head = child;
  } else {
    child->fPreviousSibling = before->fPreviousSibling;
    before->fPreviousSibling->fNextSibling = child;
  }
  before->fPreviousSibling = child;
  std::int32_t index = child == head ? 0 : child->fPreviousSibling->fRelativeIndex + 1;
  for (TElXMLDOMNode* n = child; n; n = n->fNextSibling) n->fRelativeIndex = index++;
}

void TElXMLDOMLinks::Unlink(TElXMLNodeLink& head, TElXMLDOMNode* child) {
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
  std::int32_t index = child->fRelativeIndex;
  for (TElXMLDOMNode* n = next; n; n = n->fNextSibling) n->fRelativeIndex = index++;
  child->fParentNode = nullptr;
  child->fPreviousSibling = child->fNextSibling = nullptr;
  child->fRelativeIndex = 0;
}

void TElXMLDOMLinks::Clear(TElXMLNodeLink& head) {
  for (TElXMLDOMNode* n = head; n;) {
    TElXMLDOMNode* next = n->fNextSibling;
    n->fParentNode = nullptr;
    n->fPreviousSibling = n->fNextSibling = nullptr;
    n->fRelativeIndex = 0;
    n = next;
  }
  head = nullptr;
}

}  // namespace quelvo
