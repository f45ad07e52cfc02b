#include "xmlsec/verify/node_set.h"

#include <memory>

#include "platform/unicode.h"
#include "xmlsec/signature/transforms.h"
#include "xmlsec/verify/element_lookup.h"
#include "xmlsec/writer/xml_node_writer.h"

namespace quelvo {
namespace {

TElXMLCanonicalizationMethod WithoutComments(TElXMLCanonicalizationMethod method) {
  switch (method) {
    case xcmCanonComment: return xcmCanon;
    case xcmExclCanonComment: return xcmExclCanon;
    case xcmCanonComment_v1_1: return xcmCanon_v1_1;
    default: return method;
  }
}

}  // namespace

std::string CanonicalizeNodeSet(const TElXMLReferenceNodeSet& nodes, TElXMLCanonicalizationMethod method,
                                std::u16string_view prefixList) {
  if (!nodes.comments) method = WithoutComments(method);
  if (nodes.excluded == nodes.root) return {};
  std::unique_ptr<TElXMLNodeSetAside> aside;
  if (nodes.excluded && IsInside(nodes.excluded, nodes.root))
    aside = std::make_unique<TElXMLNodeSetAside>(nodes.excluded);

  TElXMLDOMDocument* document = nodes.root->OwnerDocument();
  TElXMLDOMNode* parent = nodes.root->ParentNode();
  if (nodes.root->NodeType() == ntDocument || (parent && parent->NodeType() == ntDocument)) {
    // Nothing is inherited from above the document element; a document
    // element alone leaves the document's comments and instructions out.
    TElXMLOutput out;
    TElXMLNodeWriter writer(out, method, document);
    if (IsExclusiveMethod(method)) writer.SetExclusive(prefixList);
    if (nodes.root == document) writer.WriteDocumentChildren(document);
    else writer.WriteTree(nodes.root);
    return Utf16ToUtf8(out.Text());
  }
  return Utf16ToUtf8(nodes.root->GetOuterXMLCanonical(
      method, IsExclusiveMethod(method) ? std::u16string(prefixList) : std::u16string()));
}

}  // namespace quelvo
