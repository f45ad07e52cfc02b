#include "xmlsec/verify/element_coverage.h"

#include "xmlsec/dom/xml_dom_tree.h"

namespace quelvo {
namespace {

int CoveringSignature(const TElXMLDOMElement* element, const std::vector<TElXMLSignatureResult>& results) {
  for (std::size_t i = 0; i < results.size(); ++i)
    if (results[i].Covers(element)) return static_cast<int>(i);
  return -1;
}

}  // namespace

TElXMLElementCoverage CheckElementCoverage(TElXMLDOMDocument& document, std::u16string_view qualifiedName,
                                           const std::vector<TElXMLSignatureResult>& results) {
  std::vector<TElXMLDOMElement*> named;
  TElXMLDOMTree::Walk(
      &document,
      [&](TElXMLDOMNode* node) {
        auto* element = node->As<TElXMLDOMElement>();
        if (element && element->TagName() == qualifiedName) named.push_back(element);
        return element != nullptr || node == &document;
      },
      [](TElXMLDOMNode*) {});

  TElXMLElementCoverage coverage;
  if (named.empty()) {
    coverage.problem = "no element of that name";
    return coverage;
  }
  coverage.element = named.front();
  coverage.signature = CoveringSignature(coverage.element, results);
  if (coverage.signature < 0) {
    coverage.problem = "not covered by a valid signature";
    return coverage;
  }
  for (std::size_t i = 1; i < named.size(); ++i) {
    if (CoveringSignature(named[i], results) < 0) {
      coverage.problem = "another element of that name is not covered by a valid signature";
      return coverage;
    }
  }
  coverage.covered = true;
  return coverage;
}

}  // namespace quelvo
