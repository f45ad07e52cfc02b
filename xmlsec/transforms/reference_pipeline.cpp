/*
 * Runs a reference's transforms in order and digests the result, which is held either as nodes
 * (with a canonicalisation possibly still pending in written_) or as octets. Nodes() turns pending
 * or decoded output back into nodes by writing it and reparsing it into a document the pipeline
 * owns. DecodeBase64Data turns any state into octets. Digest streams nodes through the recorded
 * method, or hashes octets as they are.
 */
#include "xmlsec/transforms/reference_pipeline.h"

#include "platform/base64.h"
#include "platform/stream.h"
#include "platform/unicode.h"
#include "xmlsec/signature/algorithm_uris.h"
#include "xmlsec/transforms/base64_transform.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {

TElXMLReferencePipeline::TElXMLReferencePipeline(TElXMLReferenceNodeSet nodes, TElXMLDOMElement* signature)
    : nodes_(nodes), signature_(signature) {}

TElXMLReferencePipeline::~TElXMLReferencePipeline() = default;

void TElXMLReferencePipeline::Apply(std::u16string_view algorithm, std::u16string_view prefixList) {
  if (algorithm == kEnvelopedSignatureUri) {
    TElXMLReferenceNodeSet& nodes = Nodes();
    // The signature is left out only within its own document. After a reparse the nodes live in
    // reparsed_, so an enveloped transform after a canonicalisation or Base64 leaves nothing out.
    if (signature_ && nodes.root->OwnerDocument() == signature_->OwnerDocument()) {
      nodes.excluded = signature_;
      excluded_ = signature_;
    }
    return;
  }
  if (algorithm == kBase64TransformUri) {
    DecodeBase64Data();
    return;
  }
  std::optional<TElXMLCanonicalizationMethod> method = CanonicalizationMethodByUri(algorithm);
  if (!method || *method == xcmMinCanon)
    throw EElXMLTransformError("unsupported transform " + Utf16ToUtf8(algorithm));
  Canonicalize(*method, prefixList);
}

TElXMLReferenceNodeSet& TElXMLReferencePipeline::Nodes() {
  if (written_) {
    // A pending canonicalisation is written out first, so a later transform sees the canonical
    // octets parsed again rather than the original tree.
    octets_ = CanonicalizeNodeSet(nodes_, method_, prefixList_);
    written_ = false;
  }
  if (octets_) {
    TMemoryStream stream(std::move(*octets_));
    octets_.reset();
    auto reparsed = std::make_unique<TElXMLDOMDocument>();
    try {
      reparsed->LoadFromStream(stream);
    } catch (const EElXMLError& error) {
      // Decoded octets need not be XML.
      throw EElXMLTransformError(std::string("the transformed data is no XML document: ") + error.what());
    }
    reparsed_ = std::move(reparsed);
    nodes_ = {reparsed_.get(), true, nullptr};
  }
  return nodes_;
}

void TElXMLReferencePipeline::Canonicalize(TElXMLCanonicalizationMethod method, std::u16string_view prefixList) {
  // Nodes() runs first so that an earlier pending canonicalisation takes effect before this one
  // replaces it. For example, exclusive followed by inclusive writes and reparses once.
  Nodes();
  written_ = true;
  method_ = method;
  prefixList_ = prefixList;
}

// Octets are decoded as they are; nodes give the text of their text nodes.
void TElXMLReferencePipeline::DecodeBase64Data() {
  std::string text;
  if (written_) text = CanonicalizeNodeSet(nodes_, method_, prefixList_);
  else if (octets_) text = std::move(*octets_);
  else text = NodeSetText(nodes_);
  written_ = false;
  octets_ = DecodeBase64(text);
  if (!octets_) throw EElXMLTransformError("the base64 transform's input is not base64");
}

std::string TElXMLReferencePipeline::Digest(DigestAlgorithm algorithm) {
  if (octets_) return ComputeDigest(algorithm, *octets_);
  return DigestNodeSet(nodes_, method_, prefixList_, algorithm);
}

}  // namespace quelvo
