// Random well-formed XML documents for the differential canonical-form tests.
#pragma once

#include <random>
#include <string>
#include <vector>

namespace quelvo::testing {

struct RandomXmlDocument {
  // UTF-8 bytes of the document.
  std::string bytes;
  // Child-element indices from the document element down to the element
  // chosen for subtree canonicalisation (empty: the document element).
  std::vector<int> chosen_path;
  // A random InclusiveNamespaces PrefixList for exclusive canonicalisation.
  std::string inclusive_prefixes;
};

// Namespaces (with default-namespace undeclarations), prefixed attributes,
// xml:lang and xml:space, entity and character references (astral ones too),
// an internal subset with entities and attribute defaults, CR LF and lone CR,
// comments and instructions inside and around the document element, CDATA,
// and whitespace in every place the grammar allows it.
// `richer` adds an entity whose replacement text holds markup,
// instructions with several blanks after the target, xml:id and xml:foo
// attributes, literal tabs and line breaks in attribute values and
// attributes of tokenized types; without it the same
// seed gives the same documents as before these were added.
RandomXmlDocument GenerateRandomXmlDocument(std::mt19937& rng, bool richer = false);

}  // namespace quelvo::testing
