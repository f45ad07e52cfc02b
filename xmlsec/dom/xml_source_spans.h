// Where each node stood in a text the parser read, for the callers that
// write nodes back as they were read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "xmlsec/dom/xml_arena_region.h"

namespace quelvo {

class TElXMLDOMNode;

// [begin, end) is the whole node. Nodes that an entity's replacement text
// made have no span. Twelve bytes: the node is named as the tree's links
// name it, and an element's content bounds are found in the text when
// asked (SpanContentBegin, SpanContentEnd).
struct TElXMLSourceSpan {
  TElXMLArenaRef<TElXMLDOMNode> node;
  std::uint32_t begin, end;
};

// Where an element's content begins in the text its span indexes (UTF-8
// bytes or UTF-16 units): after its start tag's ">"; `end` for an
// empty-element tag and for every other kind of node (none of which starts
// with "<" and a name).
template <class Char>
std::uint32_t SpanContentBegin(const TElXMLSourceSpan& span, std::basic_string_view<Char> text) {
  if (text[span.begin] != '<' || text[span.begin + 1] == '!' || text[span.begin + 1] == '?') return span.end;
  Char quote = 0;
  for (std::uint32_t i = span.begin + 1; i < span.end; ++i) {
    const Char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return text[i - 1] == '/' ? span.end : i + 1;
    }
  }
  return span.end;
}

// Where an element's content ends: at its end tag's "<", the last of the
// span; `end` where SpanContentBegin gives `end`.
template <class Char>
std::uint32_t SpanContentEnd(const TElXMLSourceSpan& span, std::basic_string_view<Char> text) {
  if (SpanContentBegin(span, text) == span.end) return span.end;
  std::uint32_t i = span.end;
  while (text[--i] != '<') {
  }
  return i;
}

// The spans of a text's nodes in document order, so their beginnings rise.
// They are kept in blocks: recording never copies what it has, nor holds
// more than a block beyond what it needs.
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
  void Grow();

  std::vector<std::unique_ptr<TElXMLSourceSpan[]>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace quelvo
