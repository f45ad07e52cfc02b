// The one road from a reference's data to its digest, taken by the signer
// and the verifier alike: the transforms run in order on nodes or octets,
// each chosen by one switch on its algorithm, and what is left is digested.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/crypto/digest.h"
#include "xmlsec/transforms/node_set.h"

namespace quelvo {

class TElXMLReferencePipeline {
 public:
  // `nodes`: what the reference selects. `signature`: the Signature element
  // holding the reference, which the enveloped-signature transform leaves
  // out (null while the signer is still building it: then there is nothing
  // to leave out).
  TElXMLReferencePipeline(TElXMLReferenceNodeSet nodes, TElXMLDOMElement* signature);
  ~TElXMLReferencePipeline();
  TElXMLReferencePipeline(const TElXMLReferencePipeline&) = delete;
  TElXMLReferencePipeline& operator=(const TElXMLReferencePipeline&) = delete;

  // Runs the transform whose Algorithm URI is `algorithm`: the enveloped
  // signature, a canonicalisation (`prefixList` is an exclusive method's
  // InclusiveNamespaces PrefixList) or Base64. EElXMLTransformError for any
  // other algorithm (minimal canonicalisation is no transform), for Base64
  // input that is not base64, and for octets that a transform must see as
  // nodes but that do not parse as XML (they are parsed as any input is).
  void Apply(std::u16string_view algorithm, std::u16string_view prefixList = u"");

  // The digest of the result: nodes in the last canonicalisation's method
  // (Canonical XML 1.0 without one), streamed into the hash; octets as they
  // are.
  std::string Digest(DigestAlgorithm algorithm);

  // The Signature element the enveloped-signature transform left out of
  // the reference's own document, or null.
  TElXMLDOMElement* Excluded() const { return excluded_; }

 private:
  // The nodes; canonical or decoded octets are parsed into a document of
  // their own first.
  TElXMLReferenceNodeSet& Nodes();
  void Canonicalize(TElXMLCanonicalizationMethod method, std::u16string_view prefixList);
  void DecodeBase64Data();

  TElXMLReferenceNodeSet nodes_;
  TElXMLDOMElement* signature_;
  TElXMLDOMElement* excluded_ = nullptr;
  // A canonicalisation is only recorded; the nodes are written when the
  // next transform or the digest needs them.
  bool written_ = false;
  TElXMLCanonicalizationMethod method_ = xcmCanon;
  std::u16string prefixList_;
  std::optional<std::string> octets_;
  std::unique_ptr<TElXMLDOMDocument> reparsed_;
};

}  // namespace quelvo
