// TElXMLSigner: digests the references of a document, builds the Signature
// element, places it in the document and signs its SignedInfo.
#pragma once

#include <memory>
#include <string>

#include "xmlsec/dom/xml_dom.h"
#include "xmlsec/signature/formatter.h"
#include "xmlsec/signature/key_info.h"
#include "xmlsec/signature/reference.h"
#include "xmlsec/signature/rsa_key_floor.h"
#include "xmlsec/signature/signature.h"
#include "xmlsec/signature/signature_types.h"

namespace quelvo {

class TElXMLSigner {
 public:
  TElXMLSigner();
  TElXMLSigner(const TElXMLSigner&) = delete;
  TElXMLSigner& operator=(const TElXMLSigner&) = delete;

  TElXMLCanonicalizationMethod CanonicalizationMethod() const { return canonicalization_method_; }
  // EElXMLSecurityError "No canonicalization method used." for xcmNone; any
  // method but the exclusive ones clears the prefix list.
  void SetCanonicalizationMethod(TElXMLCanonicalizationMethod method);
  const std::u16string& InclusiveNamespacesPrefixList() const { return incl_ns_prefix_list_; }
  // EElXMLError unless the method is exclusive.
  void SetInclusiveNamespacesPrefixList(std::u16string list);

  TElXMLSignatureType SignatureType() const { return signature_type_; }
  void SetSignatureType(TElXMLSignatureType type) { signature_type_ = type; }
  TElXMLSigMethodType SignatureMethodType() const { return signature_method_type_; }
  void SetSignatureMethodType(TElXMLSigMethodType type) { signature_method_type_ = type; }
  TElXMLSignatureMethod SignatureMethod() const { return signature_method_; }
  void SetSignatureMethod(TElXMLSignatureMethod method) { signature_method_ = method; }
  TElXMLMACMethod MACMethod() const { return mac_method_; }
  void SetMACMethod(TElXMLMACMethod method) { mac_method_ = method; }

  // The caller's list (not owned) replaces the signer's own.
  TElXMLReferenceList* References() const { return references_; }
  void SetReferences(TElXMLReferenceList* list) { references_ = list; }

  // The key source; the caller keeps it.
  TElXMLKeyInfoData* KeyData() const { return key_data_; }
  void SetKeyData(TElXMLKeyInfoData* data) { key_data_ = data; }
  bool IncludeKey() const { return include_key_; }
  void SetIncludeKey(bool value) { include_key_ = value; }
  const std::u16string& KeyName() const { return key_name_; }
  void SetKeyName(std::u16string name) { key_name_ = std::move(name); }
  // The least RSA key size that signs: 2048 unless lowered;
  // EElXMLSecurityError below 1024.
  int MinRsaBits() const { return min_rsa_bits_; }
  void SetMinRsaBits(int bits) { min_rsa_bits_ = CheckedMinRsaBits(bits); }

  TElXMLFormatElementEvent OnFormatElement;
  TElXMLFormatTextEvent OnFormatText;

  // Digests every reference that has its data at hand.
  void UpdateReferencesDigest();
  // Prepares a new signature object from the settings and finds the key;
  // touches no document. EElXMLSecurityError "Weak key (N bits): ..." for an
  // RSA key under MinRsaBits.
  void GenerateSignature();
  void Sign() { GenerateSignature(); }
  // The signature object, made on first use.
  TElXMLSignature& Signature();
  // Builds the Signature element, puts it into `node` (enveloped: as its
  // last element child, before trailing white space), signs and writes the
  // signature value.
  void Save(TElXMLDOMNode* node);
  TElXMLDOMElement* SaveEnveloped(TElXMLDOMElement* parent);

  // The UTF-8 canonical SignedInfo that was signed (written again from
  // the tree; empty before a signature is saved).
  std::string SignedInfoBytes() const;

 private:
  // The signature of the canonical form of `signedInfo`, signed as it is
  // written, so that a long one is never held whole.
  std::string ComputeSignatureValue(TElXMLDOMElement* signedInfo) const;

  TElXMLCanonicalizationMethod canonicalization_method_ = xcmCanon;
  std::u16string incl_ns_prefix_list_;
  TElXMLSignatureType signature_type_ = xstEnveloped;
  TElXMLSigMethodType signature_method_type_ = xmtSig;
  TElXMLSignatureMethod signature_method_ = xsmRSA_SHA1;
  TElXMLMACMethod mac_method_ = xmmHMAC_SHA1;
  TElXMLReferenceList own_references_;
  TElXMLReferenceList* references_ = &own_references_;
  TElXMLKeyInfoData* key_data_ = nullptr;
  bool include_key_ = true;
  std::u16string key_name_;
  int min_rsa_bits_ = kDefaultMinRsaBits;
  std::unique_ptr<TElXMLSignature> signature_;
  const PrivateKey* key_material_ = nullptr;
};

}  // namespace quelvo
