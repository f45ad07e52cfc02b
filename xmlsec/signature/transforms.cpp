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

TElXMLC14NTransform::TElXMLC14NTransform(TElXMLCanonicalizationMethod method)
    : TElXMLTransform(std::u16string(CanonicalizationMethodUri(method))), method_(method) {
  if (TransformAlgorithmURI().empty()) throw EElXMLSecurityError("Bad canonicalization method.");
}

std::unique_ptr<TElXMLTransform> TElXMLC14NTransform::Clone() const {
  return std::make_unique<TElXMLC14NTransform>(*this);
}

TElXMLCanonicalizationMethod TElXMLTransformChain::OutputMethod() const {
  for (auto t = transforms_.rbegin(); t != transforms_.rend(); ++t) {
    if (const auto* c14n = dynamic_cast<const TElXMLC14NTransform*>(t->get())) {
      switch (c14n->CanonicalizationMethod()) {
        case xcmCanonComment: return xcmCanon;
        case xcmExclCanonComment: return xcmExclCanon;
        case xcmCanonComment_v1_1: return xcmCanon_v1_1;
        default: return c14n->CanonicalizationMethod();
      }
    }
  }
  return xcmCanon;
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
  TElXMLCanonicalizationMethod method = chain.OutputMethod();
  if (whole_document) {
    WriteDocumentBody(*document, method, out, excluded);
    return;
  }
  out.WriteBytes(Utf16ToUtf8(CanonicalSubtree(*node, method, u"", nullptr, excluded)));
}

}  // namespace quelvo
