/*
 * Collects the text of a reference's node set for the Base64 transform by walking the tree in
 * document order.
 */
#include "xmlsec/transforms/base64_transform.h"

#include "platform/unicode.h"
#include "xmlsec/dom/xml_dom_tree.h"
#include "xmlsec/dom/xml_entity_text.h"

namespace quelvo {

std::string NodeSetText(const TElXMLReferenceNodeSet& nodes) {
  std::u16string text;
  TElXMLDOMTree::Walk(
      static_cast<const TElXMLDOMNode*>(nodes.root),
      [&](const TElXMLDOMNode* node) {
        // The excluded node stops the walk at once, so its subtree gives no text. Only the
        // document and elements return true, so text below an entity reference comes from
        // AppendEntityText alone.
        if (node == nodes.excluded) return false;
        if (node->NodeType() == ntText || node->NodeType() == ntCDATASection)
          node->As<TElXMLDOMCharacterData>()->StoredData().AppendTo(text);
        else if (auto* ref = node->As<TElXMLDOMEntityReference>())
          AppendEntityText(*ref, text);
        return node->NodeType() == ntDocument || node->NodeType() == ntElement;
      },
      [](const TElXMLDOMNode*) {});
  return Utf16ToUtf8(text);
}

}  // namespace quelvo
