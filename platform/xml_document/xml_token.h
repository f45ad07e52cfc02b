// The parsed form TXMLDocument keeps: one token per node (an element has a
// start and an end token), each a slice of the parsed text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quelvo {

enum class TXMLNodeType { Element, Text, CData, Comment, ProcessingInstruction, DocumentType };

struct XmlToken {
  TXMLNodeType type;
  std::uint32_t begin;    // slice of the text, or an index of a replacement text
  std::uint32_t end;
  std::uint32_t close;    // start tag: index of its end tag (itself when empty); end tag: its start
  std::uint32_t depth;    // 0 at the document level
  bool end_tag = false;
  bool removed = false;
  bool replaced = false;  // the markup is a replacement text
};

// Checks that `text` is a well-formed XML document (with namespaces) and
// appends its tokens. White-space-only text is dropped unless
// `preserve_white_space`; so is white space at the document level.
// Raises EDOMParseError "reason\r\nLine: N\r\nstart of the line".
void TokenizeXml(const std::u16string& text, bool preserve_white_space, std::vector<XmlToken>& tokens);

}  // namespace quelvo
