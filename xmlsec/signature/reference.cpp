#include "xmlsec/signature/reference.h"

#include "platform/crypto/digest.h"
#include "xmlsec/signature/algorithm_uris.h"
#include "xmlsec/transforms/reference_pipeline.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {

void TElXMLReference::UpdateDigestValue() {
  std::optional<DigestAlgorithm> algorithm = DigestAlgorithmOf(digest_method_);
  if (!algorithm) throw EElXMLSecurityError("Hash algorithm not supported");
  if (uri_node_) {
    // A reference to the document element covers the whole document, as
    // its empty URI does for every verifier; no comments in either case.
    TElXMLDOMNode* parent = uri_node_->ParentNode();
    TElXMLDOMNode* root = parent && parent->NodeType() == ntDocument ? parent : uri_node_;
    // The signature is not in the document yet: nothing to leave out.
    TElXMLReferencePipeline pipeline({root, false, nullptr}, nullptr);
    for (std::int32_t i = 0; i < transform_chain_.Count(); ++i)
      pipeline.Apply(transform_chain_.Transform(i).TransformAlgorithmURI());
    digest_value_ = pipeline.Digest(*algorithm);
  } else if (has_uri_data_) {
    if (transform_chain_.Count() > 0)
      throw EElXMLTransformError("Cann't apply Enveloped Signature transform to binary data. (not an XML node)");
    digest_value_ = ComputeDigest(*algorithm, uri_data_);
  } else {
    throw EElXMLSecurityError("Reference requires a context");
  }
}

std::int32_t TElXMLReferenceList::Add(std::unique_ptr<TElXMLReference> reference) {
  references_.push_back(std::move(reference));
  return Count() - 1;
}

void TElXMLReferenceList::Insert(std::int32_t index, std::unique_ptr<TElXMLReference> reference) {
  references_.insert(references_.begin() + index, std::move(reference));
}

void TElXMLReferenceList::Delete(std::int32_t index) { references_.erase(references_.begin() + index); }

std::int32_t TElXMLReferenceList::IndexOf(const TElXMLReference* reference) const {
  for (std::size_t i = 0; i < references_.size(); ++i)
    if (references_[i].get() == reference) return static_cast<std::int32_t>(i);
  return -1;
}

}  // namespace quelvo
