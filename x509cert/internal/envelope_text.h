// The text side of envelope signing: the envelope's bytes as UTF-8, and
// pieces of it parsed by the engine with the place of every node recorded,
// so that what signing adds is written into the text as it came.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xmlsec/dom/xml_dom.h"
#include "xmlsec/dom/xml_parser.h"

namespace quelvo {

// `bytes` as UTF-8 text: by byte-order mark (dropped), else by the encoding
// the declaration names (rewritten to UTF-8), else UTF-8. Raises
// EEnvelopeError for bytes that are not in their encoding and for an
// encoding this build does not know.
std::string EnvelopeTextAsUtf8(std::string bytes);

// The UTF-8 length of UTF-16 text.
std::size_t Utf8Length(std::u16string_view text);
// The line (from 1) of the byte at `offset`.
std::size_t LineAt(std::string_view text, std::size_t offset);

// A text parsed by the engine, white space kept, with the span of each node.
class TParsedPiece {
 public:
  // Raises EEnvelopeError "`what`: reason (line N)", the line counted from
  // `firstLine()` at the start of `text` (asked only then).
  TParsedPiece(std::u16string text, const std::string& what, const std::function<std::size_t()>& firstLine);
  TElXMLDOMDocument& Document() { return *document_; }
  const std::u16string& Text() const { return text_; }
  // The span of a node read from the text; raises for a node made later.
  const TElXMLSourceSpan& SpanOf(const TElXMLDOMNode* node) const;

 private:
  std::u16string text_;
  std::unique_ptr<TElXMLDOMDocument> document_;
  TElXMLSourceSpans spans_;
};

}  // namespace quelvo
