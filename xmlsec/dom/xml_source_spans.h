// Where each node stood in a text the parser read, for the callers that
// write nodes back as they were read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "xmlsec/dom/xml_arena_region.h"

namespace quelvo {

class TElXMLDOMNode;

// [begin, end) is the whole node, [contentBegin, contentEnd) an element's
// content (both at `end` for an empty-element tag and for other nodes).
// Nodes that an entity's replacement text made have no span. Twenty bytes:
// the node is named as the tree's links name it.
struct TElXMLSourceSpan {
  TElXMLArenaRef<TElXMLDOMNode> node;
  std::uint32_t begin, contentBegin, contentEnd, end;
};

// The spans of a text's nodes in document order, so their beginnings rise.
// They are kept in blocks: recording never copies what it has, nor holds
// more than a block beyond what it needs.
class TElXMLSourceSpans {
 public:
  static constexpr std::size_t kBlock = 4096;

  void push_back(const TElXMLSourceSpan& span);
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  TElXMLSourceSpan& operator[](std::size_t i) { return blocks_[i / kBlock][i % kBlock]; }
  const TElXMLSourceSpan& operator[](std::size_t i) const { return blocks_[i / kBlock][i % kBlock]; }
  TElXMLSourceSpan& back() { return (*this)[size_ - 1]; }
  // Drops every span and its memory.
  void clear();

  // The index of the first span after span `i` and its descendants' (size()
  // when there is none).
  std::size_t Next(std::size_t i) const;

 private:
  std::vector<std::unique_ptr<TElXMLSourceSpan[]>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace quelvo
