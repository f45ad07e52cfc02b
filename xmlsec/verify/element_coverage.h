// Whether the element an application will read is the one a signature
// covers: the defence against signatures moved or wrapped around a forged
// element.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xmlsec/dom/xml_dom.h"
#include "xmlsec/verify/verification_result.h"

namespace quelvo {

struct TElXMLElementCoverage {
  // The first element of the name in document order; null when there is none.
  TElXMLDOMElement* element = nullptr;
  // The index in the results of a valid signature that covers it; -1 when none.
  int signature = -1;
  bool covered = false;
  std::string problem;  // why not covered
};

// The first element named `qualifiedName` in document order must be covered
// by a valid signature. So must every other element of that name: a signed
// element moved into a wrapper before the forged one would otherwise be
// the first one met while an application reads the forged one by its path.
TElXMLElementCoverage CheckElementCoverage(TElXMLDOMDocument& document, std::u16string_view qualifiedName,
                                           const std::vector<TElXMLSignatureResult>& results);

}  // namespace quelvo
