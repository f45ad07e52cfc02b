/*
 * Transform objects that carry their Algorithm URI. The enveloped-signature transform has a fixed
 * URI, and the canonicalization transform takes its URI from its method. Clone copies the whole
 * derived object.
 */
#include "xmlsec/signature/transforms.h"

#include "xmlsec/signature/algorithm_uris.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
TElXMLEnvelopedSignatureTransform::TElXMLEnvelopedSignatureTransform()
    : TElXMLTransform(kEnvelopedSignatureUri) {}

std::unique_ptr<TElXMLTransform> TElXMLEnvelopedSignatureTransform::Clone() const {
  return std::make_unique<TElXMLEnvelopedSignatureTransform>(*this);
}

TElXMLC14NTransform::TElXMLC14NTransform(TElXMLCanonicalizationMethod method)
    : TElXMLTransform(std::u16string(CanonicalizationMethodUri(method))), method_(method) {
  // A method with no URI, such as xcmNone, is refused at construction.
  if (TransformAlgorithmURI().empty()) throw EElXMLSecurityError("Bad canonicalization method.");
}

std::unique_ptr<TElXMLTransform> TElXMLC14NTransform::Clone() const {
  return std::make_unique<TElXMLC14NTransform>(*this);
}

}  // namespace quelvo
