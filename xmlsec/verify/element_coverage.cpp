/*
 * Checks whether every element of a given name in a document is covered by one of the given
 * signature results. The name is parsed as local, prefix:local or {URI}local. A name without a URI
 * is resolved to a single namespace, taken from the elements written with that prefix or else from
 * the prefix's declarations. The result names the first such element and the index of its covering
 * signature, or sets problem when the name is unbound, ambiguous, absent or an element is
 * uncovered.
 */
#include "xmlsec/verify/element_coverage.h"

#include <algorithm>
#include <optional>

#include "platform/unicode.h"
#include "xmlsec/verify/element_lookup.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

// A name as the caller wrote it.
struct GivenName {
  std::optional<std::u16string> namespaceUri;  // the {URI}local form
  std::u16string_view prefix;
  std::u16string_view localName;
};

GivenName ParseName(std::u16string_view name) {
  GivenName given;
  std::u16string_view rest = name;
  // For example, "{urn:a}Body" gives the URI "urn:a" and the local name "Body". An opening brace
  // with no closing one leaves the local name empty, and the check below then rejects the name.
  if (!rest.empty() && rest.front() == u'{') {
    std::size_t close = rest.find(u'}');
    if (close != std::u16string_view::npos) {
      given.namespaceUri = std::u16string(rest.substr(1, close - 1));
      given.localName = rest.substr(close + 1);
    }
  } else if (std::size_t colon = rest.find(u':'); colon != std::u16string_view::npos) {
    given.prefix = rest.substr(0, colon);
    given.localName = rest.substr(colon + 1);
    // A leading colon, as in ":Body", empties the local name so that the name is rejected rather
    // than read as unprefixed.
    if (given.prefix.empty()) given.localName = {};
  } else {
    given.localName = rest;
  }
  // A local name that still contains ':', '{' or '}' is also rejected; for example, "a:b:c" leaves
  // the local name "b:c".
  if (given.localName.empty() || given.localName.find_first_of(u":{}") != std::u16string_view::npos)
    throw EElXMLSecurityError("Invalid element name \"" + Utf16ToUtf8(name) +
                              "\": expected local, prefix:local or {namespace URI}local");
  return given;
}

// The namespaces the prefix of `given` stands for: those of the elements
// written with that very name, else those its declarations bind.
std::vector<std::u16string> PrefixNamespaces(TElXMLDOMDocument& document, const GivenName& given,
                                             const std::vector<TElXMLDOMElement*>& sameLocalName) {
  std::vector<std::u16string> uris;
  // Elements actually written with that prefix decide first, each distinct URI counted once, so an
  // element's own binding counts even where the same prefix is bound differently elsewhere.
  for (const TElXMLDOMElement* element : sameLocalName)
    if (element->Prefix() == given.prefix &&
        std::find(uris.begin(), uris.end(), element->NamespaceURI()) == uris.end())
      uris.push_back(element->NamespaceURI());
  if (!uris.empty()) return uris;
  uris = DeclaredNamespaces(document, given.prefix);
  // An unprefixed name with no default namespace declared means no namespace, which is the empty
  // URI.
  if (uris.empty() && given.prefix.empty()) uris.emplace_back();  // no default namespace declared: none
  return uris;
}

std::string ExpandedNames(const std::vector<std::u16string>& uris, std::u16string_view localName) {
  std::string text;
  for (const std::u16string& uri : uris)
    text += (text.empty() ? "" : ", ") + ("{" + Utf16ToUtf8(uri) + "}" + Utf16ToUtf8(localName));
  return text;
}

int CoveringSignature(const TElXMLDOMElement* element, const std::vector<TElXMLSignatureResult>& results) {
  for (std::size_t i = 0; i < results.size(); ++i)
    if (results[i].Covers(element)) return static_cast<int>(i);
  return -1;
}

}  // namespace

TElXMLElementCoverage CheckElementCoverage(TElXMLDOMDocument& document, std::u16string_view name,
                                           const std::vector<TElXMLSignatureResult>& results) {
  GivenName given = ParseName(name);
  std::vector<TElXMLDOMElement*> sameLocalName = ElementsByLocalName(document, given.localName);
  TElXMLElementCoverage coverage;
  if (!given.namespaceUri) {
    std::vector<std::u16string> uris = PrefixNamespaces(document, given, sameLocalName);
    // Only a prefixed name can end up with no URI here, because the unprefixed case always gets at
    // least the empty one.
    if (uris.empty()) {
      coverage.problem = "the prefix " + Utf16ToUtf8(given.prefix) + " is bound nowhere in the document";
      return coverage;
    }
    if (uris.size() > 1) {
      coverage.problem = Utf16ToUtf8(name) + " stands for more than one name in the document (" +
                         ExpandedNames(uris, given.localName) + ")";
      return coverage;
    }
    given.namespaceUri = std::move(uris.front());
  }
  coverage.namespaceUri = *given.namespaceUri;
  coverage.localName = given.localName;

  std::vector<TElXMLDOMElement*> named;
  for (TElXMLDOMElement* element : sameLocalName)
    if (element->NamespaceURI() == coverage.namespaceUri) named.push_back(element);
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
  // Every other element of that name also needs a covering signature, though not necessarily the
  // same one.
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
