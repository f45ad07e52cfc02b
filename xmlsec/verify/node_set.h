// The nodes a reference selects as its transforms see them, and their
// canonical form.
#pragma once

#include <string>
#include <string_view>

#include "platform/crypto/digest.h"
#include "xmlsec/dom/xml_dom.h"

namespace quelvo {

// A whole document or one element's subtree, with or without its comments,
// less the Signature element an enveloped-signature transform leaves out.
struct TElXMLReferenceNodeSet {
  TElXMLDOMNode* root = nullptr;
  bool comments = false;
  TElXMLDOMElement* excluded = nullptr;
};

// The canonical form in UTF-8. Without comments in the set, a method with
// comments writes none. `prefixList` is the InclusiveNamespaces PrefixList
// of the exclusive methods. The excluded element is left out by the writer;
// the tree is not touched.
std::string CanonicalizeNodeSet(const TElXMLReferenceNodeSet& nodes, TElXMLCanonicalizationMethod method,
                                std::u16string_view prefixList);
// The digest of that canonical form, hashed as it is written.
std::string DigestNodeSet(const TElXMLReferenceNodeSet& nodes, TElXMLCanonicalizationMethod method,
                          std::u16string_view prefixList, DigestAlgorithm algorithm);

}  // namespace quelvo
