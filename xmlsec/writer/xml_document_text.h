// Whole-document writing: a document through a codec, its canonical body
// into a stream, and a document as the text lines a caller gets back,
// without a round trip through bytes; and the canonical text of a subtree.
#pragma once

#include <string>

#include "platform/stream.h"
#include "xmlsec/dom/xml_dom.h"
#include "xmlsec/writer/xml_node_writer.h"

namespace quelvo {

// The whole document through `codec` (its start-up bytes, the declaration
// outside the 1.1 methods, the children), as SaveToStream writes it, with
// `prefixList` as an exclusive method's InclusiveNamespaces PrefixList; a 1.1
// method into anything but UTF-8 or UTF-16 raises EElXMLEncodingError.
void WriteDocument(TElXMLDOMDocument& document, TElXMLCodec& codec, TElXMLCanonicalizationMethod method,
                   std::u16string_view prefixList = u"");

// SaveToStream(stream, method, "") in an exclusive method with an
// InclusiveNamespaces PrefixList ("#default" for the default namespace).
// EElXMLError "Canonicalization method doesn't support InclusiveNamespaces
// PrefixList." for any other method.
void SaveExclusive(TElXMLDOMDocument& document, TStream& stream, TElXMLCanonicalizationMethod method,
                   const std::u16string& inclNSPrefixList);

// The document's children in `method`, UTF-8, without byte order mark or
// declaration, into `stream`; `excluded` (null for none) and its subtree
// are left out; nothing in the tree is moved or unlinked. An exclusive
// method takes `inclNSPrefixList` as its InclusiveNamespaces PrefixList.
void WriteDocumentBody(TElXMLDOMDocument& document, TElXMLCanonicalizationMethod method, TStream& stream,
                       const TElXMLDOMNode* excluded = nullptr, const std::u16string& inclNSPrefixList = u"");

// What SaveToStream(stream, method, "") writes, less the byte order mark,
// as text: every line break (CR LF, lone CR, lone LF) written CR LF, and the
// characters a UTF-8 save would write (a surrogate without its pair as
// "?", U+FEFF and U+FFFE left out). `expectedSize` (characters) is reserved
// up front, so that a large document is not copied as the text grows.
std::u16string DocumentLines(TElXMLDOMDocument& document, TElXMLCanonicalizationMethod method,
                             std::size_t expectedSize = 0);

// The same text, written into `out` as it comes (an output that takes it
// further, e.g. TElXMLAnswerOutput).
void WriteDocumentLines(TElXMLDOMDocument& document, TElXMLCanonicalizationMethod method,
                        TElXMLLinesOutput& out);

// GetOuterXMLCanonical of `node`, leaving `excluded` (null for none) and its
// subtree out.
std::u16string CanonicalSubtree(const TElXMLDOMNode& node, TElXMLCanonicalizationMethod method,
                                const std::u16string& inclNSPrefixList, const TElXMLDOMNode* referenceNode,
                                const TElXMLDOMNode* excluded);
// The same, written into `out` as it comes (with a codec, spilled in blocks).
void WriteCanonicalSubtree(TElXMLOutput& out, const TElXMLDOMNode& node, TElXMLCanonicalizationMethod method,
                           const std::u16string& inclNSPrefixList, const TElXMLDOMNode* referenceNode,
                           const TElXMLDOMNode* excluded);

}  // namespace quelvo
