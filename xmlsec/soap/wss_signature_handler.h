// TElXMLWSSSignatureHandler: signs references of a SOAP message with an
// X.509 certificate as a WS-Security signature in a wsse:Security header
// block, the certificate carried in a binary security token.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/crypto/x509_certificate.h"
#include "xmlsec/signature/rsa_key_floor.h"
#include "xmlsec/soap/soap_signature_handler.h"

namespace quelvo {

class TElXMLWSSESecurity;

// Where the signing certificate goes. Only wecInBinarySecurityToken is
// built: a token in the Security block, named by the signature's key
// information.
enum TElXMLWSSEmbedCertificateMethod : std::uint8_t {
  wecInSignature = 0,
  wecInBinarySecurityToken = 1,
  wecInSignedBinarySecurityToken = 2,
  wecInBinarySecurityTokenAndSignature = 3,
  wecNone = 4,
};

class TElXMLWSSSignatureHandler : public TElXMLSOAPBaseSignatureHandler {
 public:
  TElXMLWSSSignatureHandler() = default;

  // The Security block the signature went into; null until signing.
  TElXMLWSSESecurity* Security() const { return security_; }
  // The Signature element written by Sign; null until then.
  TElXMLDOMElement* SignatureElement() const { return signature_element_; }

  // Adds a new Security block to the message's header (making the header
  // when there is none), the certificate as a binary security token in it,
  // and after the token an XML signature (exclusive canonicalisation, the
  // RSA signature method set below, RSA-SHA1 by default) over the references whose key information is a
  // reference to the token. Everything that can be checked beforehand is
  // checked before the document changes. EElXMLSOAPSecurityError: "The
  // signature handler is not attached to the envelope", "No certificate",
  // "Cannot sign (signature already calculated)", "Nothing to sign",
  // "Unsupported certificate public key algorithm", "Unsupported
  // certificate embedding method"; the generator's errors ("RSA key data
  // expected." for a certificate without private key).
  void Sign(const std::shared_ptr<TElX509Certificate>& certificate, TElXMLWSSEmbedCertificateMethod mode);
  // The least RSA key size that signs (TElXMLSigner::SetMinRsaBits).
  void SetMinRsaBits(int bits) { min_rsa_bits_ = CheckedMinRsaBits(bits); }

  // The signature method for an RSA key (RSA-SHA1 unless set).
  TElXMLSignatureMethod RsaSignatureMethod() const { return rsa_method_; }
  void SetRsaSignatureMethod(TElXMLSignatureMethod method) { rsa_method_ = method; }

  void Reset() override;

 private:
  TElXMLSignatureMethod rsa_method_ = xsmRSA_SHA1;
  TElXMLWSSESecurity* security_ = nullptr;
  TElXMLDOMElement* signature_element_ = nullptr;
  int min_rsa_bits_ = kDefaultMinRsaBits;
};

}  // namespace quelvo
