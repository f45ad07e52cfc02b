#include "xmlsec/signature/transforms.h"

#include "platform/unicode.h"
#include "xmlsec/signature/algorithm_uris.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

bool IsSignatureElement(const TElXMLDOMNode* node) {
  return node->NodeType() == ntElement && node->LocalName() == u"Signature" &&
         node->NamespaceURI() == kXmlDsigNamespace;
}

// Takes the outermost Signature elements out of the subtree of `root` for as
// long as it lives, and puts each back where it was.
class SignaturesSetAside {
 public:
  explicit SignaturesSetAside(TElXMLDOMNode* root) {
    std::vector<TElXMLDOMNode*> found;
    TElXMLDOMNode* node = root->FirstChild();
    while (node) {
      if (IsSignatureElement(node)) {
        found.push_back(node);
      } else if (node->NodeType() == ntElement && node->FirstChild()) {
        node = node->FirstChild();
        continue;
      }
      while (node && node != root && !node->NextSibling()) node = node->ParentNode();
      if (!node || node == root) break;
      node = node->NextSibling();
    }
    for (TElXMLDOMNode* signature : found) {
      TElXMLDOMNode* parent = signature->ParentNode();
      aside_.push_back({signature, parent, signature->NextSibling()});
      parent->RemoveChild(signature);
    }
  }
  ~SignaturesSetAside() {
    for (auto it = aside_.rbegin(); it != aside_.rend(); ++it) it->parent->InsertBefore(it->node, it->next);
  }
  SignaturesSetAside(const SignaturesSetAside&) = delete;
  SignaturesSetAside& operator=(const SignaturesSetAside&) = delete;

 private:
  struct Place {
    TElXMLDOMNode* node;
    TElXMLDOMNode* parent;
    TElXMLDOMNode* next;
  };
  std::vector<Place> aside_;
};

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

std::string TransformAndCanonicalize(const TElXMLTransformChain& chain, TElXMLDOMNode* node) {
  TElXMLDOMDocument* document = node->OwnerDocument();
  bool whole_document = node->NodeType() == ntDocument ||
                        (node->ParentNode() && node->ParentNode()->NodeType() == ntDocument);
  TElXMLDOMNode* scope = whole_document ? static_cast<TElXMLDOMNode*>(document) : node;
  std::unique_ptr<SignaturesSetAside> aside;
  if (chain.HasEnvelopedSignatureTransform()) {
    if (IsSignatureElement(node)) throw EElXMLSecurityError("Transform chain returned no data");
    aside = std::make_unique<SignaturesSetAside>(scope);
  }
  if (whole_document) return CanonicalDocument(document);
  return Utf16ToUtf8(node->GetOuterXMLCanonical(xcmCanon));
}

}  // namespace quelvo
