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
// more than a chunk of blocks beyond what it needs (memory it never
// writes to is never touched).
class TElXMLSourceSpans {
 public:
  static constexpr std::size_t kBlock = 4096;

  // Inline: the parser records a span for nearly every node.
  void push_back(const TElXMLSourceSpan& span) {
    if (size_ == blocks_.size() * kBlock) Grow();
    (*this)[size_++] = span;
  }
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
  // Blocks past the first few are allocated kBlocksPerChunk at a time, so
  // a large document's spans lie on large allocations (huge pages, where
  // the program asks for them) rather than on one page fault per 4 KiB.
  static constexpr std::size_t kSingleBlocks = 8;
  static constexpr std::size_t kBlocksPerChunk = 32;
  void Grow();

  std::vector<TElXMLSourceSpan*> blocks_;
  std::vector<std::unique_ptr<TElXMLSourceSpan[]>> chunks_;
  std::size_t size_ = 0;
};

}  // namespace quelvo
