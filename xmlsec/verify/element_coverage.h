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
  // The expanded name checked; both empty when the given name resolved to
  // no single namespace.
  std::u16string namespaceUri;
  std::u16string localName;
  // The first element of that name in document order; null when there is none.
  TElXMLDOMElement* element = nullptr;
  // The index in the results of a valid signature that covers it; -1 when none.
  int signature = -1;
  bool covered = false;
  std::string problem;  // why not covered
};

// Elements are named as an application reading the document by namespaces
// names them: by namespace URI and local name. `name` is one of
//   {namespace URI}local   ({}local for no namespace)
//   prefix:local           the prefix as the document binds it
//   local                  the default namespace as the document binds it
// A prefix (or the default namespace) resolves to the namespace of the
// elements the name is written as; where no element is, to the namespace
// the document's declarations give the prefix (no declaration: the default
// namespace is none, a prefix is unbound). A name that stands for more than
// one namespace is not covered.
//
// The first element of the expanded name in document order must be covered
// by a valid signature, and so must every other element of that name,
// whatever prefix it is written with: a signed element moved into a wrapper
// beside a forged one written under another prefix or a default namespace
// would otherwise pass as the element an application reads.
//
// Raises EElXMLSecurityError "Invalid element name ..." when `name` is none
// of the three forms.
TElXMLElementCoverage CheckElementCoverage(TElXMLDOMDocument& document, std::u16string_view name,
                                           const std::vector<TElXMLSignatureResult>& results);

}  // namespace quelvo
