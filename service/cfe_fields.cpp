#include "service/cfe_fields.h"

#include <optional>
#include <vector>

#include "x509cert/funciones.h"

namespace quelvo {
namespace {

constexpr std::u16string_view kRucEmisor = u"RUCEmisor";
constexpr std::u16string_view kSignatureNamespace = u"http://www.w3.org/2000/09/xmldsig#";

std::u16string_view LocalName(std::u16string_view name) {
  std::size_t colon = name.find(u':');
  return colon == std::u16string_view::npos ? name : name.substr(colon + 1);
}

// The last child element of `node` with this local name (and namespace,
// when one is given).
std::optional<TXMLNode> LastChild(const TXMLNode& node, std::u16string_view local, std::u16string_view ns = {}) {
  std::optional<TXMLNode> found;
  for (const TXMLNode& child : node.ChildNodes())
    if (child.NodeType() == TXMLNodeType::Element && LocalName(child.NodeName()) == local &&
        (ns.empty() || child.NamespaceURI() == ns))
      found = child;
  return found;
}

}  // namespace

std::u16string SignedCfeDigestValue(TXMLDocument& xml) {
  TXMLNode root = xml.DocumentElement();
  TXMLNode cfe = LastChild(root, u"CFE").value_or(root);
  std::optional<TXMLNode> node = LastChild(cfe, u"Signature", kSignatureNamespace);
  for (std::u16string_view step : {u"SignedInfo", u"Reference", u"DigestValue"})
    if (node) node = LastChild(*node, step, kSignatureNamespace);
  if (!node) return u"";
  std::u16string text;
  for (const TXMLNode& child : node->ChildNodes()) text += child.NodeValue();
  // It goes into a header line: base64 text only.
  for (char16_t c : text)
    if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' ||
          c == u'/' || c == u'='))
      return u"";
  return text;
}

std::u16string DocumentRucEmisor(TXMLDocument& xml) {
  // Depth first, in document order, without recursion.
  std::vector<TXMLNode> pending{xml.DocumentElement()};
  while (!pending.empty()) {
    TXMLNode node = pending.back();
    pending.pop_back();
    if (node.NodeType() != TXMLNodeType::Element) continue;
    if (LocalName(node.NodeName()) == kRucEmisor) {
      std::u16string text;
      for (const TXMLNode& child : node.ChildNodes())
        if (child.NodeType() == TXMLNodeType::Text || child.NodeType() == TXMLNodeType::CData)
          text += child.NodeValue();
      return TrimText(text);
    }
    std::vector<TXMLNode> children = node.ChildNodes();
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return u"";
}

}  // namespace quelvo
