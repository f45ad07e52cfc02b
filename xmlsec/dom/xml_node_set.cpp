/*
 * Keeps an ordered list of node pointers with index-based add, insert, delete and lookup. An
 * out-of-range index is clamped on insert, ignored on delete and gives null on lookup, and IndexOf
 * gives -1 for a node not in the list.
 */
#include "xmlsec/dom/xml_node_set.h"

#include <algorithm>

namespace quelvo {

std::int32_t TElXMLNodeSet::Add(TElXMLDOMNode* node) {
  nodes_.push_back(node);
  return Count() - 1;
}

void TElXMLNodeSet::Insert(std::int32_t index, TElXMLDOMNode* node) {
  index = std::clamp(index, 0, Count());
  nodes_.insert(nodes_.begin() + index, node);
}

void TElXMLNodeSet::Delete(std::int32_t index) {
  if (index >= 0 && index < Count()) nodes_.erase(nodes_.begin() + index);
}

// Only the first occurrence is found; Add does not refuse a node already in the list.
std::int32_t TElXMLNodeSet::IndexOf(const TElXMLDOMNode* node) const {
  auto it = std::find(nodes_.begin(), nodes_.end(), node);
  return it == nodes_.end() ? -1 : static_cast<std::int32_t>(it - nodes_.begin());
}

TElXMLDOMNode* TElXMLNodeSet::GetNode(std::int32_t index) const {
  return index >= 0 && index < Count() ? nodes_[index] : nullptr;
}

}  // namespace quelvo
