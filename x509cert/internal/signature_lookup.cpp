/*
 * Searches by upper-casing names in the ASCII range and keeping the last matching child.
 * SignatureCertificateText chains that search down four levels and returns the Xml of the
 * certificate element's sole text node.
 */
#include "x509cert/internal/signature_lookup.h"

#include <vector>

#include "platform/ascii.h"

namespace quelvo {

std::optional<TXMLNode> FindLastChildNamed(const TXMLNode& node, std::u16string_view upperName) {
  std::optional<TXMLNode> found;
  for (const TXMLNode& child : node.ChildNodes())
    if (EqualsIgnoringAsciiCase(child.NodeName(), upperName)) found = child;
  return found;
}

std::optional<TXMLNode> FindSignatureNode(const TXMLNode& node) { return FindLastChildNamed(node, u"SIGNATURE"); }

std::u16string SignatureCertificateText(const TXMLNode& node) {
  std::optional<TXMLNode> found = FindSignatureNode(node);
  // A level that is not found leaves found empty, so the later levels are skipped.
  for (const char16_t* name : {u"KEYINFO", u"X509DATA", u"X509CERTIFICATE"})
    if (found) found = FindLastChildNamed(*found, name);
  if (!found) return {};
  std::vector<TXMLNode> children = found->ChildNodes();
  if (children.size() != 1 || children.front().NodeType() != TXMLNodeType::Text) return {};
  return children.front().Xml();
}

}  // namespace quelvo
