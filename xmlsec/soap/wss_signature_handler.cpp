#include "xmlsec/soap/wss_signature_handler.h"

#include <optional>
#include <string_view>

#include "platform/base64.h"
#include "platform/unicode.h"
#include "xmlsec/signature/signer.h"
#include "xmlsec/soap/soap_message.h"
#include "xmlsec/soap/soap_namespaces.h"
#include "xmlsec/soap/wsse_token_reference.h"
#include "xmlsec/soap/wsu_id.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

// The signature method for the certificate's key: the handler's RSA method
// for RSA keys (also those marked for PSS or OAEP), DSA-SHA1 for DSA keys.
std::optional<TElXMLSignatureMethod> MethodForKey(const TElX509Certificate& certificate,
                                                  TElXMLSignatureMethod rsaMethod) {
  const std::string& algorithm = certificate.PublicKeyAlgorithm();
  if (algorithm == "1.2.840.113549.1.1.1" || algorithm == "1.2.840.113549.1.1.10" ||
      algorithm == "1.2.840.113549.1.1.7")
    return rsaMethod;
  if (algorithm == "1.2.840.10040.4.1") return xsmDSS;
  return std::nullopt;
}

}  // namespace

void TElXMLWSSSignatureHandler::Reset() {
  TElXMLSOAPBaseSignatureHandler::Reset();
  security_ = nullptr;
  signature_element_ = nullptr;
}

void TElXMLWSSSignatureHandler::Sign(const std::shared_ptr<TElX509Certificate>& certificate,
                                     TElXMLWSSEmbedCertificateMethod mode) {
  TElXMLSOAPMessage* message = Message();
  if (!message || !message->Envelope())
    throw EElXMLSOAPSecurityError("The signature handler is not attached to the envelope");
  if (!certificate || certificate->IsEmpty()) throw EElXMLSOAPSecurityError("No certificate");
  // A failed signing leaves the message as it was: a half-built Security
  // block would stay in the document and be sent along with a later,
  // successful signature.
  if (Calculated()) throw EElXMLSOAPSecurityError("Cannot sign (signature already calculated)");
  if (References().Count() == 0) throw EElXMLSOAPSecurityError("Nothing to sign");
  std::optional<TElXMLSignatureMethod> method = MethodForKey(*certificate, rsa_method_);
  if (!method) throw EElXMLSOAPSecurityError("Unsupported certificate public key algorithm");
  if (mode != wecInBinarySecurityToken) throw EElXMLSOAPSecurityError("Unsupported certificate embedding method");

  // The certificate gives the key; its X509Data is not written, the token
  // reference stands for it.
  TElXMLKeyInfoX509Data key_data;
  key_data.SetCertificate(certificate);
  TElXMLSigner generator;
  generator.SetSignatureType(xstEnveloped);
  generator.SetCanonicalizationMethod(xcmExclCanon);
  generator.SetSignatureMethodType(xmtSig);
  generator.SetSignatureMethod(*method);
  generator.SetReferences(&MutableReferences());
  generator.SetKeyData(&key_data);
  generator.SetIncludeKey(false);
  generator.SetMinRsaBits(min_rsa_bits_);
  generator.GenerateSignature();  // finds the private key; touches no document

  TElXMLWSSESecurity* security = message->AddSecurity();
  auto token = std::make_unique<TElXMLWSSEBinarySecurityToken>();
  token->ValueType = kWsseX509v3ValueType;
  token->EncodingType = kWsseBase64EncodingType;
  token->ID = GenerateElementId();
  token->Text = Latin1ToUtf16(EncodeBase64(certificate->DER()));
  auto token_reference = std::make_unique<TElXMLWSSESecurityTokenReference>();
  token_reference->Reference.URI = u"#" + token->ID;
  token_reference->Reference.ValueType = kWsseX509v3ValueType;
  security->AddToken(std::move(token));
  security_ = security;

  generator.Signature().KeyInfo.AddItem(std::move(token_reference));
  generator.UpdateReferencesDigest();
  generator.Save(security->XMLElement());
  signature_element_ = generator.Signature().XMLElement();
  SetCalculated(true);
}

}  // namespace quelvo
