// A plain ordered list of nodes, as transforms pass them around.
#pragma once

#include <cstdint>
#include <vector>

#include "xmlsec/dom/xml_dom_node.h"

namespace quelvo {

// Nodes always belong to their document; `ownsNodes` is kept for callers
// that ask, but the set never frees a node.
class TElXMLNodeSet {
 public:
  explicit TElXMLNodeSet(bool ownsNodes = false) : owns_nodes_(ownsNodes) {}

  std::int32_t Add(TElXMLDOMNode* node);
  void Insert(std::int32_t index, TElXMLDOMNode* node);
  void Delete(std::int32_t index);
  void Clear() { nodes_.clear(); }
  bool HasNode(const TElXMLDOMNode* node) const { return IndexOf(node) >= 0; }
  std::int32_t IndexOf(const TElXMLDOMNode* node) const;
  TElXMLDOMNode* GetNode(std::int32_t index) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(nodes_.size()); }
  bool OwnsNodes() const { return owns_nodes_; }

 private:
  std::vector<TElXMLDOMNode*> nodes_;
  bool owns_nodes_;
};

}  // namespace quelvo
