// TSignatureSetup: what every engine-made signature of a signer starts from:
// the signature options, the key information of the signing certificate,
// and a signature generator set up with both and with the formatting events.
#pragma once

#include <memory>
#include <string>

#include "x509cert/signature_options.h"
#include "x509cert/x509_certificate.h"
#include "xmlsec/signature/signer.h"

namespace quelvo {

class TSignatureSetup {
 public:
  TSignatureOptions& Options() { return options_; }
  const TSignatureOptions& Options() const { return options_; }

  // Key information from `certificate` (shared, not copied): the
  // certificate itself and/or its issuer and serial number, no key value.
  // Replaces the previous one.
  void AssignKeyInfo(const TX509Certificate& certificate, bool includeCertificate, bool includeIssuerSerial);
  // Null until AssignKeyInfo.
  const TElXMLKeyInfoX509Data* KeyData() const { return key_data_.get(); }

  // A signature generator with the options and the formatting events.
  std::unique_ptr<TElXMLSigner> MakeGenerator() const;
  // Digests `uriNode` (reference URI "", the enveloped-signature transform,
  // the options' digest method) into a one-reference list handed to
  // `generator`, which also gets the key information to include.
  void PrepareDocumentReference(TElXMLSigner& generator, TElXMLReferenceList& references,
                                TElXMLDOMElement* uriNode) const;

 private:
  TSignatureOptions options_;
  std::unique_ptr<TElXMLKeyInfoX509Data> key_data_;
};

// The generator's formatting events: no white space between elements, and
// base64 longer than 64 characters in lines of 64, each ended by LF.
void FormatSignatureElement(TElXMLDOMElement* element, std::u16string& StartTagWhitespace,
                            std::u16string& EndTagWhitespace);
void FormatSignatureText(std::u16string& text, TElXMLTextType textType);

}  // namespace quelvo
