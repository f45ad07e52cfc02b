// The nodes a reference selects as its transforms see them, and their
// canonical form: the octets both the signer and the verifier digest.
#pragma once

#include <string>
#include <string_view>

#include "platform/crypto/digest.h"
#include "platform/stream.h"
#include "xmlsec/dom/xml_dom.h"

namespace quelvo {

// A whole document or one element's subtree, with or without its comments,
// less the Signature element an enveloped-signature transform leaves out.
struct TElXMLReferenceNodeSet {
  TElXMLDOMNode* root = nullptr;
  bool comments = false;
  TElXMLDOMElement* excluded = nullptr;
};

// The canonical form in UTF-8 (U+FEFF and U+FFFE kept, a surrogate without
// its pair as "?", as a written document has it). Without comments in the
// set, a method with comments writes none. `prefixList` is the
// InclusiveNamespaces PrefixList of the exclusive methods. The excluded
// element is left out by the writer; the tree is not touched. A subtree
// inherits the namespaces and xml: attributes in scope above it; the
// document element alone leaves the document's comments and instructions
// out.
std::string CanonicalizeNodeSet(const TElXMLReferenceNodeSet& nodes, TElXMLCanonicalizationMethod method,
                                std::u16string_view prefixList);
// The same octets, written to `stream` as they come.
void WriteCanonicalNodeSet(const TElXMLReferenceNodeSet& nodes, TElXMLCanonicalizationMethod method,
                           std::u16string_view prefixList, TStream& stream);
// The digest of that canonical form, hashed as it is written.
std::string DigestNodeSet(const TElXMLReferenceNodeSet& nodes, TElXMLCanonicalizationMethod method,
                          std::u16string_view prefixList, DigestAlgorithm algorithm);

}  // namespace quelvo
