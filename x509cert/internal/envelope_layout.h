// Where the parts of a submission envelope stand in its UTF-8 text: the
// document element's tags and each of its child elements. Found by a light
// scan of the markup that builds no tree, so that each CFE can be parsed on
// its own (and in parallel) while the rest of the envelope is parsed once as
// a whole; the engine's parser checks every byte for well-formedness later.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace quelvo {

// The part of a qualified name after its prefix.
inline std::string_view LocalNameOf(std::string_view qualifiedName) {
  std::size_t colon = qualifiedName.find(':');
  return colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

struct TEnvelopeElementSpan {
  std::size_t begin = 0, end = 0;  // the element from "<" to the end of its last tag
  std::string_view qualifiedName;
  std::string_view LocalName() const { return LocalNameOf(qualifiedName); }
};

struct TEnvelopeLayout {
  TEnvelopeElementSpan root;        // the whole document element
  std::size_t rootStartTagEnd = 0;  // just after the start tag's ">"
  std::size_t rootEndTagBegin = 0;  // at the end tag's "<"
  std::vector<TEnvelopeElementSpan> children;  // element children of the root, in order
};

// Scans `text`; raises EEnvelopeError (x509cert/cfe_envelope_errors.h) for a
// document type declaration and for tags the scan cannot follow or that do
// not nest, naming the CFE it was in.
TEnvelopeLayout ScanEnvelopeLayout(std::string_view text);

}  // namespace quelvo
