// Reference transforms as the signer lists them: the enveloped-signature
// transform and the canonicalisation transform, in a chain. What they do to
// the data is TElXMLReferencePipeline's (xmlsec/transforms/), which the
// verifier runs too.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "xmlsec/dom/xml_canonicalization_method.h"
#include "xmlsec/dom/xml_dom.h"

namespace quelvo {

class TElXMLTransform {
 public:
  virtual ~TElXMLTransform() = default;
  const std::u16string& TransformAlgorithmURI() const { return algorithm_uri_; }
  virtual std::unique_ptr<TElXMLTransform> Clone() const = 0;

 protected:
  explicit TElXMLTransform(std::u16string algorithmUri) : algorithm_uri_(std::move(algorithmUri)) {}

 private:
  std::u16string algorithm_uri_;
};

// Leaves the Signature element that holds the transform out of the data, as
// every verifier does. Leaving out other Signature elements too (an older
// signature kept in the document) would digest data no verifier sees.
class TElXMLEnvelopedSignatureTransform : public TElXMLTransform {
 public:
  TElXMLEnvelopedSignatureTransform();
  std::unique_ptr<TElXMLTransform> Clone() const override;

  // Always true: only the transform's own Signature element is left out.
  bool StrictMode() const { return true; }
};

// Writes the data in a canonical form: Canonical XML 1.0 or 1.1, or
// Exclusive Canonical XML. A same-document reference carries no comments,
// so a method with comments gives the form without them.
class TElXMLC14NTransform : public TElXMLTransform {
 public:
  // EElXMLSecurityError "Bad canonicalization method." for xcmNone and
  // values outside the enumeration.
  explicit TElXMLC14NTransform(TElXMLCanonicalizationMethod method);
  std::unique_ptr<TElXMLTransform> Clone() const override;

  TElXMLCanonicalizationMethod CanonicalizationMethod() const { return method_; }

 private:
  TElXMLCanonicalizationMethod method_;
};

// An ordered list of transforms; the chain owns them.
class TElXMLTransformChain {
 public:
  void Add(std::unique_ptr<TElXMLTransform> transform) { transforms_.push_back(std::move(transform)); }
  std::int32_t Count() const { return static_cast<std::int32_t>(transforms_.size()); }
  const TElXMLTransform& Transform(std::int32_t index) const { return *transforms_[index]; }
  void Clear() { transforms_.clear(); }

 private:
  std::vector<std::unique_ptr<TElXMLTransform>> transforms_;
};

}  // namespace quelvo
