/*
 * Creates an enveloped XML signature. GenerateSignature builds a fresh Signature object from the
 * chosen canonicalization, method, references and key data. Only an RSA method with an RSA key of
 * at least min_rsa_bits_ bits gets through its checks. Save calls GenerateSignature when no
 * signature exists, writes the Signature into the document, canonicalises the SignedInfo in place,
 * signs those bytes and fills SignatureValue. Reference digests come from UpdateReferencesDigest,
 * and SignedInfo writes whatever DigestValue each reference holds at that time.
 */
#include "xmlsec/signature/signer.h"

#include "platform/crypto/rsa_signing_stream.h"
#include "xmlsec/dom/xml_namespace_fixup.h"
#include "xmlsec/signature/algorithm_uris.h"
#include "xmlsec/transforms/node_set.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

bool IsExclusive(TElXMLCanonicalizationMethod method) {
  return method == xcmExclCanon || method == xcmExclCanonComment;
}

// True only for a text node whose UTF-8 bytes are all spaces or control characters; an empty text
// node also counts as blank.
bool IsBlankText(const TElXMLDOMNode* node) {
  if (!node || node->NodeType() != ntText) return false;
  // Every byte of a character from U+0080 up is above the space.
  for (const char c : node->As<TElXMLDOMCharacterData>()->DataUtf8())
    if (static_cast<unsigned char>(c) > ' ') return false;
  return true;
}

}  // namespace

TElXMLSigner::TElXMLSigner() = default;

void TElXMLSigner::SetCanonicalizationMethod(TElXMLCanonicalizationMethod method) {
  if (method == xcmNone) throw EElXMLSecurityError("No canonicalization method used.");
  canonicalization_method_ = method;
  // Switching to a non-exclusive method drops the prefix list, since the setter below accepts a
  // list only under exclusive canonicalization.
  if (!IsExclusive(method)) incl_ns_prefix_list_.clear();
}

void TElXMLSigner::SetInclusiveNamespacesPrefixList(std::u16string list) {
  if (!IsExclusive(canonicalization_method_))
    throw EElXMLError("Canonicalization method doesn't support InclusiveNamespaces PrefixList.");
  incl_ns_prefix_list_ = std::move(list);
}

void TElXMLSigner::UpdateReferencesDigest() {
  static const std::u16string kInsideSignature[] = {
      u"http://www.w3.org/2000/09/xmldsig#Object", u"http://www.w3.org/2000/09/xmldsig#Manifest",
      u"http://www.w3.org/2000/09/xmldsig#SignatureProperties",
      u"http://www.w3.org/2000/02/xmldsig#SignatureProperty"};
  for (std::int32_t i = 0; i < references_->Count(); ++i) {
    TElXMLReference* reference = references_->Reference(i);
    bool inside = std::find(std::begin(kInsideSignature), std::end(kInsideSignature), reference->RefType()) !=
                  std::end(kInsideSignature);
    // References of the listed types, which point inside the signature, are skipped unless they
    // carry their own data; every other reference is digested now.
    if (reference->HasData() || !inside) reference->UpdateDigestValue();
  }
}

TElXMLSignature& TElXMLSigner::Signature() {
  if (!signature_) signature_ = std::make_unique<TElXMLSignature>();
  return *signature_;
}

void TElXMLSigner::GenerateSignature() {
  // Each call starts from a new Signature object and no key material.
  signature_.reset();
  key_material_ = nullptr;
  if (!key_data_) throw EElXMLSecurityError("No key data available.");
  TElXMLSignature& signature = Signature();
  std::u16string_view c14n = CanonicalizationMethodUri(canonicalization_method_);
  if (c14n.empty()) throw EElXMLSecurityError("Bad canonicalization method.");
  signature.SignedInfo.CanonicalizationMethod = c14n;
  // xmtSig takes the URI of signature_method_, and any other type takes the URI of mac_method_. An
  // empty URI means the method has no table entry.
  if (signature_method_type_ == xmtSig) {
    std::u16string_view uri = SignatureMethodUri(signature_method_);
    if (uri.empty()) throw EElXMLSecurityError("Signature method not supported.");
    signature.SignedInfo.SignatureMethod.Algorithm = uri;
  } else {
    std::u16string_view uri = MacMethodUri(mac_method_);
    if (uri.empty()) throw EElXMLSecurityError("HMAC method not supported.");
    signature.SignedInfo.SignatureMethod.Algorithm = uri;
  }
  signature.SignedInfo.References = references_;

  // A non-xmtSig type has its URI set above but always stops here, so only xmtSig continues to the
  // key checks.
  if (signature_method_type_ == xmtMAC) throw EElXMLSecurityError("HMAC key data expected.");
  const PrivateKey* key = key_data_->SigningKey();
  if (IsRsaMethod(signature_method_)) {
    if (!key || !key->IsRsa()) throw EElXMLSecurityError("RSA key data expected.");
    // For example, a 1024-bit key against a 2048-bit floor throws "Weak key (1024 bits): signing
    // takes an RSA key of at least 2048 bits".
    if (int bits = key->Bits(); bits < min_rsa_bits_)
      throw EElXMLSecurityError(WeakSigningKeyMessage(bits, min_rsa_bits_));
    // This check guarantees that ComputeSignatureValue, which dereferences RsaPkcs1HashOf without
    // testing it, finds a hash.
    if (!RsaPkcs1HashOf(signature_method_)) throw EElXMLSecurityError("Signature method not supported.");
  } else if (signature_method_ == xsmDSS || signature_method_ == xsmDSA_SHA256) {
    throw EElXMLSecurityError("DSA key data expected.");
  } else if (signature_method_ == xsmGOST1994 || signature_method_ == xsmGOST2001) {
    throw EElXMLSecurityError("Signature method not supported.");
  } else {
    throw EElXMLSecurityError("ECDSA key data expected");
  }
  // Set only after every check has passed; ComputeSignatureValue refuses to run without it.
  key_material_ = key;

  // SetKeyData clears any earlier KeyInfo content and refreshes the certificate lists from the key
  // data.
  if (include_key_) {
    signature.KeyInfo.SetKeyData(key_data_);
    signature.KeyInfo.SetKeyName(key_name_);
  }
}

std::string TElXMLSigner::ComputeSignatureValue(TElXMLDOMElement* signedInfo) const {
  if (!key_material_) throw EElXMLSecurityError("RSA key data expected.");
  // The same octets a verifier canonicalises.
  RsaPkcs1SigningStream stream(*key_material_, *RsaPkcs1HashOf(signature_method_));
  // The SignedInfo element is canonicalised as it sits in the document, with the signer's method
  // and prefix list, and streamed straight into the RSA signer.
  WriteCanonicalNodeSet({signedInfo, true, nullptr}, canonicalization_method_, incl_ns_prefix_list_, stream);
  return stream.Final();
}

std::string TElXMLSigner::SignedInfoBytes() const {
  TElXMLDOMElement* signedInfo = signature_ ? signature_->SignedInfo.XMLElement() : nullptr;
  // Returns empty until a signature value exists, which is after a successful Save.
  if (!signedInfo || signature_->SignatureValue.Value.empty()) return {};
  return CanonicalizeNodeSet({signedInfo, true, nullptr}, canonicalization_method_, incl_ns_prefix_list_);
}

void TElXMLSigner::Save(TElXMLDOMNode* node) {
  if (!signature_) GenerateSignature();
  if (!node) throw EElXMLSecurityError("No XML element available.");
  if (signature_type_ != xstEnveloped) throw EElXMLSecurityError("Invalid XML element.");
  // A document node stands for itself; any other node gives its owner document.
  TElXMLDOMDocument* document = node->NodeType() == ntDocument ? static_cast<TElXMLDOMDocument*>(node)
                                                               : node->OwnerDocument();
  TElXMLFormatter formatter(this, OnFormatElement, OnFormatText);
  TElXMLDOMElement* element = signature_->SaveToXML(document, formatter);
  TElXMLDOMNode* last = node->LastChild();
  // If the target's last child is blank text, the signature goes before it, keeping that trailing
  // whitespace last; otherwise the signature is appended at the end.
  formatter.InsertBefore(node, IsBlankText(last) ? last : nullptr, element);

  // The signed information is canonicalised in place (it inherits from the
  // document); a failure from here on takes the element out again, so the
  // document never keeps a Signature without its value.
  try {
    TElXMLDOMElement* signed_info = signature_->SignedInfo.XMLElement();
    if (!signed_info) throw EElXMLSecurityError("Internal error");
    // The elements made here declare the namespaces they use in the tree
    // itself (SignedInfo first, then Signature), so that every later
    // writing, plain ones included, shows the declarations.
    DeclareNamespaces(signed_info, element);
    signature_->SignatureValue.Value = ComputeSignatureValue(signed_info);
    signature_->UpdateSignatureValue(formatter);
  } catch (...) {
    if (element->ParentNode()) element->ParentNode()->RemoveChild(element);
    throw;
  }
}

TElXMLDOMElement* TElXMLSigner::SaveEnveloped(TElXMLDOMElement* parent) {
  // Sets the enveloped type that Save requires, then returns the placed Signature element.
  signature_type_ = xstEnveloped;
  Save(parent);
  return signature_->XMLElement();
}

}  // namespace quelvo
