#include "xmlsec/signature/transforms.h"

#include "platform/unicode.h"
#include "xmlsec/signature/algorithm_uris.h"
#include "xmlsec/writer/xml_document_text.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
TElXMLEnvelopedSignatureTransform::TElXMLEnvelopedSignatureTransform()
    : TElXMLTransform(kEnvelopedSignatureUri) {}

std::unique_ptr<TElXMLTransform> TElXMLEnvelopedSignatureTransform::Clone() const {
  return std::make_unique<TElXMLEnvelopedSignatureTransform>(*this);
}

bool TElXMLTransformChain::HasEnvelopedSignatureTransform() const {
  for (const auto& t : transforms_)
    if (dynamic_cast<const TElXMLEnvelopedSignatureTransform*>(t.get())) return true;
  return false;
}

void TransformAndCanonicalize(const TElXMLTransformChain& chain, TElXMLDOMNode* node,
                              TElXMLDOMNode* own_signature, TStream& out) {
  TElXMLDOMDocument* document = node->OwnerDocument();
  bool whole_document = node->NodeType() == ntDocument ||
                        (node->ParentNode() && node->ParentNode()->NodeType() == ntDocument);
  // The enveloped-signature transform: the writer leaves the signature out.
  const TElXMLDOMNode* excluded = nullptr;
  if (chain.HasEnvelopedSignatureTransform() && own_signature) {
    if (node == own_signature) throw EElXMLSecurityError("Transform chain returned no data");
    excluded = own_signature;
  }
  if (whole_document) {
    WriteDocumentBody(*document, xcmCanon, out, excluded);
    return;
  }
  out.WriteBytes(Utf16ToUtf8(CanonicalSubtree(*node, xcmCanon, u"", nullptr, excluded)));
}

}  // namespace quelvo
