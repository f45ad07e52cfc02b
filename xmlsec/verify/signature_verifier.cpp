/*
 * Verifies XML signatures in the held document: Verify reads a Signature element, digests each
 * reference through ProcessReference, then the references of any Manifest those cover, and last
 * checks the SignatureValue with the signing certificate's RSA key. Findings gather in one
 * TElXMLSignatureResult, whose problems alone decide validity; unchecked, warnings and trust are
 * reported apart. The ID index built at construction and the configured certificate, anchors,
 * time, key floor and strictness are shared by every call.
 */
#include "xmlsec/verify/signature_verifier.h"

#include "platform/crypto/certificate_strength.h"
#include "platform/crypto/public_key.h"
#include "platform/unicode.h"
#include "xmlsec/dom/xml_dom_tree.h"
#include "xmlsec/signature/algorithm_uris.h"
#include "xmlsec/signature/x509_name_text.h"
#include "xmlsec/verify/element_lookup.h"
#include "xmlsec/verify/key_locator.h"
#include "xmlsec/transforms/node_set.h"
#include "xmlsec/verify/reference_processor.h"
#include "xmlsec/verify/signature_reader.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {

// A node inside the element that an enveloped-signature transform excludes is not covered, even
// though it lies inside the covered node.
bool TElXMLReferenceResult::Covers(const TElXMLDOMNode* node) const {
  return status == TElXMLReferenceStatus::Valid && covered && IsInside(node, covered) &&
         !(excluded && IsInside(node, excluded));
}

bool TElXMLSignatureResult::Covers(const TElXMLDOMNode* node) const {
  if (!valid) return false;
  for (const TElXMLReferenceResult& reference : references)
    if (reference.Covers(node)) return true;
  return false;
}

std::vector<TElXMLDOMElement*> TElXMLSignatureVerifier::Signatures() const {
  std::vector<TElXMLDOMElement*> found;
  TElXMLDOMTree::Walk(
      &document_,
      [&](TElXMLDOMNode* node) {
        auto* element = node->As<TElXMLDOMElement>();
        if (IsElement(element, kXmlDsigNamespace, u"Signature")) found.push_back(element);
        // The callback returns true only for elements and the document node itself; each Signature
        // element of the XML Signature namespace is collected in walk order.
        return element != nullptr || node == &document_;
      },
      [](TElXMLDOMNode*) {});
  return found;
}

std::vector<TElXMLSignatureResult> TElXMLSignatureVerifier::VerifyAll() {
  std::vector<TElXMLSignatureResult> results;
  for (TElXMLDOMElement* signature : Signatures()) results.push_back(Verify(signature));
  return results;
}

TElXMLSignatureResult TElXMLSignatureVerifier::Verify(TElXMLDOMElement* signature) {
  TElXMLSignatureResult result;
  result.signature = signature;
  TElXMLSignatureInfo info;
  try {
    // A Signature that cannot be read yields one problem, no references, and valid left false.
    info = ReadSignature(*signature);
  } catch (const EElXMLSecurityError& e) {
    result.problems.push_back(e.Message());
    return result;
  }
  for (std::size_t i = 0; i < info.references.size(); ++i) {
    result.references.push_back(ProcessReference(info.references[i], document_, signature, ids_));
    const TElXMLReferenceResult& reference = result.references.back();
    // Messages count references from 1, so index 0 reads "in reference 1".
    if (reference.status != TElXMLReferenceStatus::Valid)
      result.problems.push_back(reference.problem + " in reference " + std::to_string(i + 1) + " (URI \"" +
                                Utf16ToUtf8(reference.uri) + "\")");
  }
  CheckManifests(signature, result);
  VerifyValue(info, result);
  // Unchecked Manifest references, chain warnings and an untrusted certificate leave valid as it
  // is.
  result.valid = result.problems.empty();
  return result;
}

// XML Signature leaves a Manifest's references to the application; a
// signature over a Manifest vouches for nothing unless they are checked too.
// One whose digest does not match makes the signature invalid, one that
// cannot be checked leaves it not fully checked.
void TElXMLSignatureVerifier::CheckManifests(TElXMLDOMElement* signature, TElXMLSignatureResult& result) {
  for (std::size_t i = 0; i < result.references.size(); ++i) {
    auto* manifest = result.references[i].covered ? result.references[i].covered->As<TElXMLDOMElement>() : nullptr;
    if (!IsElement(manifest, kXmlDsigNamespace, u"Manifest")) continue;
    std::vector<TElXMLReferenceInfo> references;
    try {
      references = ReadManifest(*manifest);
    } catch (const EElXMLSecurityError& e) {
      result.problems.push_back(e.Message() + " (reference " + std::to_string(i + 1) + ")");
      continue;
    }
    TElXMLManifestResult checked{i, {}};
    for (std::size_t j = 0; j < references.size(); ++j) {
      checked.references.push_back(ProcessReference(references[j], document_, signature, ids_));
      const TElXMLReferenceResult& reference = checked.references.back();
      // Messages number the signature's reference and the Manifest's from 1: "manifest reference
      // 2.3" is the third reference of the Manifest covered by the second. Unsupported ones go to
      // unchecked, any other failure to problems.
      if (reference.status == TElXMLReferenceStatus::Valid) continue;
      std::string where = reference.problem + " in manifest reference " + std::to_string(i + 1) + "." +
                          std::to_string(j + 1) + " (URI \"" + Utf16ToUtf8(reference.uri) + "\")";
      (reference.status == TElXMLReferenceStatus::Unsupported ? result.unchecked : result.problems).push_back(where);
    }
    result.manifests.push_back(std::move(checked));
  }
}

void TElXMLSignatureVerifier::VerifyValue(const TElXMLSignatureInfo& info, TElXMLSignatureResult& result) {
  std::optional<TElXMLCanonicalizationMethod> c14n = CanonicalizationMethodByUri(info.canonicalization.algorithm);
  std::optional<TElXMLSignatureMethod> method = SignatureMethodByUri(info.signatureMethod);
  std::optional<DigestAlgorithm> hash;
  // RSA-MD5 or an HMACOutputLength leaves hash empty, so the method is reported unsupported, as an
  // unknown URI is.
  if (method && *method != xsmRSA_MD5 && !info.hasHmacOutputLength) hash = RsaPkcs1HashOf(*method);
  bool supported = true;
  if (!c14n || *c14n == xcmMinCanon) {
    result.problems.push_back("unsupported canonicalization method " + Utf16ToUtf8(info.canonicalization.algorithm));
    supported = false;
  }
  if (!hash) {
    result.problems.push_back("unsupported signature method " + Utf16ToUtf8(info.signatureMethod));
    supported = false;
  }

  std::vector<TElX509Certificate> others;
  // A certificate set on the verifier is used even when KeyInfo names another one.
  if (certificate_) {
    result.certificate = *certificate_;
  } else {
    try {
      TElXMLSigningCertificate found = LocateSigningCertificate(info.keyInfo, ids_);
      result.certificate = std::move(found.certificate);
      others = std::move(found.others);
    } catch (const EElXMLSecurityError& e) {
      result.problems.push_back(e.Message());
    }
  }
  // Trust is checked before the unsupported-algorithm return, so the result reports it even when
  // the value is never verified.
  if (result.certificate) CheckTrust(others, result);
  if (!result.certificate || !supported) return;
  if (!IsRsaPublicKey(*result.certificate)) {
    result.problems.push_back("the certificate's key is not an RSA key");
    return;
  }
  // With the default 2048 floor, a 1024-bit key makes the signature invalid and the value is not
  // verified.
  if (int bits = RsaKeyBits(*result.certificate); bits < min_rsa_bits_) {
    result.problems.push_back(WeakKeyReason(bits));
    return;
  }
  std::string signedInfo =
      CanonicalizeNodeSet({info.signedInfo, true, nullptr}, *c14n, info.canonicalization.prefixList);
  if (!VerifyRsaPkcs1(*result.certificate, *hash, signedInfo, info.signatureValue))
    result.problems.push_back("signature value does not verify");
}

void TElXMLSignatureVerifier::CheckTrust(const std::vector<TElX509Certificate>& others,
                                         TElXMLSignatureResult& result) const {
  // Anchors decide trust whenever any are given; otherwise a caller-supplied certificate is
  // trusted as given and one taken from the document is not.
  if (anchors_ && !anchors_->Empty())
    result.trust = anchors_->Check(*result.certificate, others, time_);
  else if (certificate_)
    result.trust = {true, {}, {}};
  else
    result.trust = {false, "no trust anchors given", {}};
  CheckChainStrength(result);
}

// The signing key itself is the signature's matter (VerifyValue); here the
// keys of the rest of the chain, and the signatures of all but the anchor,
// which is trusted as given.
void TElXMLSignatureVerifier::CheckChainStrength(TElXMLSignatureResult& result) const {
  const std::vector<TElX509Certificate>& chain = result.trust.chain;
  auto named = [](const TElX509Certificate& certificate) {
    return "certificate \"" + Utf16ToUtf8(DistinguishedNameText(certificate.SubjectAttributes())) + "\"";
  };
  std::string refusal;
  // Index 0 is the signing certificate, whose key VerifyValue judges; a key size of 0 is passed
  // over. The loop stops at the first refusal: with a 2048 floor, a 1024-bit certificate at index
  // 1 refuses and later ones are not examined.
  for (std::size_t i = 0; i < chain.size() && refusal.empty(); ++i) {
    int bits = RsaKeyBits(chain[i]);
    if (i > 0 && bits > 0 && bits < min_rsa_bits_) {
      refusal = WeakKeyReason(bits) + " in " + named(chain[i]);
      continue;
    }
    std::string hash = SignatureHashName(chain[i]);
    // The last certificate is the anchor, whose own signature is not judged; outside strict mode a
    // broken hash only adds a warning and the loop goes on.
    if (i + 1 == chain.size() || !IsBrokenHash(hash)) continue;
    std::string warning = named(chain[i]) + " signed with " + hash;
    if (strict_)
      refusal = std::move(warning);
    else
      result.warnings.push_back(std::move(warning));
  }
  // A refusal replaces the whole trust verdict with an untrusted one carrying its reason; warnings
  // already gathered stay.
  if (!refusal.empty()) result.trust = {false, std::move(refusal), {}};
}

}  // namespace quelvo
