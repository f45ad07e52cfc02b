/*
 * Finds the first element, in document order, whose local name is RUCEmisor. It joins that
 * element's direct text and CDATA children and trims the result. The walk uses an explicit stack,
 * so deep documents do not recurse.
 */
#include "service/cfe_fields.h"

#include <vector>

#include "x509cert/funciones.h"

namespace quelvo {
namespace {

constexpr std::u16string_view kRucEmisor = u"RUCEmisor";

// Drops everything up to the first colon: "ns:RUCEmisor" gives "RUCEmisor".
std::u16string_view LocalName(std::u16string_view name) {
  std::size_t colon = name.find(u':');
  return colon == std::u16string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace

std::u16string DocumentRucEmisor(TXMLDocument& xml) {
  // Depth first, in document order, without recursion.
  std::vector<TXMLNode> pending{xml.DocumentElement()};
  while (!pending.empty()) {
    TXMLNode node = pending.back();
    pending.pop_back();
    if (node.NodeType() != TXMLNodeType::Element) continue;
    if (LocalName(node.NodeName()) == kRucEmisor) {
      std::u16string text;
      // Text inside nested child elements is not included.
      for (const TXMLNode& child : node.ChildNodes())
        if (child.NodeType() == TXMLNodeType::Text || child.NodeType() == TXMLNodeType::CData)
          text += child.NodeValue();
      return TrimText(text);
    }
    std::vector<TXMLNode> children = node.ChildNodes();
    // Children are pushed in reverse so the first child is popped next, which keeps the search in
    // document order.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return u"";
}

}  // namespace quelvo
