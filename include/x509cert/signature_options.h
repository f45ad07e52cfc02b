// TSignatureOptions: what a signer's signatures are made with (signature
// type, canonicalisation, algorithms, the least RSA key size) and the
// key-information choices it records.
#pragma once

#include "xmlsec/dom/xml_canonicalization_method.h"
#include "xmlsec/signature/rsa_key_floor.h"
#include "xmlsec/signature/signature_algorithm_names.h"
#include "xmlsec/signature/signature_types.h"

namespace quelvo {

struct TSignatureOptions {
  TElXMLSignatureType SignatureType = xstEnveloped;
  TElXMLCanonicalizationMethod CanonicalizationMethod = xcmCanon;
  TElXMLSigMethodType SignatureMethodType = xmtSig;
  TElXMLSignatureMethod SignatureMethod = xsmRSA_SHA1;
  TElXMLMACMethod HMACMethod = xmmHMAC_SHA1;
  TElXMLDigestMethod DigestMethod = xdmSHA1;  // of the document reference
  // The least RSA key size that signs; at least 1024 (signing raises below).
  int MinRsaBits = kDefaultMinRsaBits;
  // Recorded by SetAddX509Certificate and SetAddRSAKeyValue; the key
  // information follows AssignX509Certificate's arguments instead.
  bool AddX509Certificate = false;
  bool AddRSAKeyValue = false;

  // Signs with `algorithm`: its RSA method, and its digest for the references.
  void SetAlgorithm(const TElXMLSignatureAlgorithm& algorithm) {
    SignatureMethod = algorithm.signatureMethod;
    DigestMethod = algorithm.digestMethod;
  }
};

}  // namespace quelvo
