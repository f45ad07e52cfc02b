#include "xmlsec/signature/transforms.h"

#include "platform/unicode.h"
#include "xmlsec/signature/algorithm_uris.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

bool IsInside(const TElXMLDOMNode* node, const TElXMLDOMNode* scope) {
  for (; node; node = node->ParentNode())
    if (node == scope) return true;
  return false;
}

// The whole document in canonical form, less the byte order mark and the
// declaration that the document writer puts before it.
std::string CanonicalDocument(TElXMLDOMDocument* document) {
  TMemoryStream stream;
  document->SaveToStream(stream, xcmCanon, u"UTF-8");
  std::string bytes = stream.TakeData();
  std::size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  if (bytes.compare(start, 15, "<?xml version=\"") == 0) start = bytes.find("?>\n", start) + 3;
  bytes.erase(0, start);
  return bytes;
}

}  // namespace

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

std::string TransformAndCanonicalize(const TElXMLTransformChain& chain, TElXMLDOMNode* node,
                                     TElXMLDOMNode* own_signature) {
  TElXMLDOMDocument* document = node->OwnerDocument();
  bool whole_document = node->NodeType() == ntDocument ||
                        (node->ParentNode() && node->ParentNode()->NodeType() == ntDocument);
  TElXMLDOMNode* scope = whole_document ? static_cast<TElXMLDOMNode*>(document) : node;
  std::unique_ptr<TElXMLNodeSetAside> aside;
  if (chain.HasEnvelopedSignatureTransform() && own_signature) {
    if (node == own_signature) throw EElXMLSecurityError("Transform chain returned no data");
    if (IsInside(own_signature, scope) && own_signature->ParentNode())
      aside = std::make_unique<TElXMLNodeSetAside>(own_signature);
  }
  if (whole_document) return CanonicalDocument(document);
  return Utf16ToUtf8(node->GetOuterXMLCanonical(xcmCanon));
}

}  // namespace quelvo
