// THandBuiltSigner: the hand-built signature path, which assembles the
// signed information on the caller's component by itself instead of the
// engine's generator, writes key information as text, and takes the
// certificate back out of a signed document (TX509Signer's AddSignedInfo,
// AddSignedInfoDAE, get_Issuer_Info_node, X509CertOnXml and Canonico). It
// owns the scratch component and engine document Canonico loads into.
#pragma once

#include <memory>
#include <string>

#include "x509cert/x509_certificate.h"
#include "xmldoc/xml_document.h"
#include "xmlsec/dom/xml_dom.h"

namespace quelvo {

class THandBuiltSigner {
 public:
  THandBuiltSigner() = default;
  THandBuiltSigner(const THandBuiltSigner&) = delete;
  THandBuiltSigner& operator=(const THandBuiltSigner&) = delete;

  // Digests the document element's NodeToCanonicalText, folded with
  // AsciiFoldXml, and appends a Signature element holding only the signed
  // information (reference URI `Url`); returns NodeToCanonicalText of the
  // document element after the append.
  static std::u16string AddSignedInfo(TXMLDocument& xml, const std::u16string& Url);
  // The same over the trimmed text form of `xml` (declaration included), with
  // the reference URI ""; returns the text form after the append.
  static std::u16string AddSignedInfoDAE(TXMLDocument& xml);
  // The KeyInfo text naming `certificate` by issuer and serial number, eight
  // lines each ended by CR LF.
  static std::u16string IssuerInfoText(const TX509Certificate& certificate);
  // The certificate of the unprefixed Signature child of `RootNode`, taken
  // from KeyInfo/X509Data/X509Certificate; null when any of them is missing.
  // Raises the certificate reader's error for text that is no certificate.
  static std::unique_ptr<TX509Certificate> X509CertOnXml(const TXMLNode& RootNode);

  // Loads `Source`, without tabs and line breaks, into the scratch component
  // and the engine document as ISO-8859-1 (parse errors raise).
  void Canonico(const std::u16string& Source);
  // What Canonico loaded (reading the component's text writes its lines).
  TXMLDocument& ScratchComponent() { return xml_; }
  const TElXMLDOMDocument& EngineDocument() const { return document_; }

 private:
  TXMLDocument xml_;
  TElXMLDOMDocument document_;
};

}  // namespace quelvo
