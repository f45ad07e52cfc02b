/*
 * Builds the pieces of an enveloped XML signature from stored options: key information describing
 * the signing certificate, a configured signer with formatting callbacks, and one reference over
 * the whole document. PrepareDocumentReference hands the signer the key data that AssignKeyInfo
 * built, so AssignKeyInfo has to run before it. FormatSignatureElement and FormatSignatureText
 * shape the whitespace and the base64 line breaks of the written signature.
 */
#include "x509cert/signature_setup.h"

namespace quelvo {

void TSignatureSetup::AssignKeyInfo(const TX509Certificate& certificate, bool includeCertificate,
                                    bool includeIssuerSerial) {
  // Each call replaces the previous key data. No key value is written, only the certificate and/or
  // the issuer and serial, as the flags choose.
  key_data_ = std::make_unique<TElXMLKeyInfoX509Data>();
  key_data_->SetIncludeKeyValue(false);
  TElXMLKeyInfoX509DataParams params;
  if (includeCertificate) params.Include(xkidX509Certificate);
  if (includeIssuerSerial) params.Include(xkidX509IssuerSerial);
  key_data_->SetIncludeDataParams(params);
  key_data_->SetCertificate(certificate.cert);
}

std::unique_ptr<TElXMLSigner> TSignatureSetup::MakeGenerator() const {
  auto generator = std::make_unique<TElXMLSigner>();
  generator->SetSignatureType(options_.SignatureType);
  generator->SetCanonicalizationMethod(options_.CanonicalizationMethod);
  generator->SetSignatureMethodType(options_.SignatureMethodType);
  generator->SetSignatureMethod(options_.SignatureMethod);
  generator->SetMACMethod(options_.HMACMethod);
  generator->SetMinRsaBits(options_.MinRsaBits);
  // The callbacks ignore the signer, level and namespace arguments and apply the free formatting
  // functions below.
  generator->OnFormatElement = [](TElXMLSigner*, TElXMLDOMElement* element, int, const std::u16string&,
                                  std::u16string& start, std::u16string& end) {
    FormatSignatureElement(element, start, end);
  };
  generator->OnFormatText = [](TElXMLSigner*, std::u16string& text, TElXMLTextType type, int,
                               const std::u16string&) { FormatSignatureText(text, type); };
  return generator;
}

void TSignatureSetup::PrepareDocumentReference(TElXMLSigner& generator, TElXMLReferenceList& references,
                                               TElXMLDOMElement* uriNode) const {
  auto reference = std::make_unique<TElXMLReference>();
  reference->SetDigestMethod(options_.DigestMethod);
  reference->SetURINode(uriNode);
  // An empty URI together with the enveloped-signature transform digests the whole document
  // without the signature itself.
  reference->SetURI(u"");
  reference->TransformChain().Add(std::make_unique<TElXMLEnvelopedSignatureTransform>());
  references.Add(std::move(reference));
  generator.SetReferences(&references);
  // Digests are computed once the reference list is attached, and before the key data is set.
  generator.UpdateReferencesDigest();
  generator.SetKeyData(key_data_.get());
  generator.SetIncludeKey(true);
}

void FormatSignatureElement(TElXMLDOMElement* element, std::u16string& StartTagWhitespace,
                            std::u16string& EndTagWhitespace) {
  StartTagWhitespace.clear();
  // Start-tag whitespace is always dropped. End-tag whitespace is dropped only when some child is
  // an element, so a text-only element keeps its end-tag whitespace as given.
  for (TElXMLDOMNode* child = element->FirstChild(); child; child = child->NextSibling()) {
    if (child->NodeType() == ntElement) {
      EndTagWhitespace.clear();
      break;
    }
  }
}

void FormatSignatureText(std::u16string& text, TElXMLTextType textType) {
  // Example: 100 base64 units become LF, 64 units, LF, 36 units, LF. Text of 64 units or fewer is
  // left unchanged.
  if (textType != ttBase64 || text.size() <= 64) return;
  std::u16string wrapped = u"\n";
  wrapped.reserve(text.size() + text.size() / 64 + 2);
  for (std::size_t i = 0; i < text.size(); i += 64) {
    wrapped.append(text, i, 64);
    wrapped.push_back(u'\n');
  }
  text = std::move(wrapped);
}

}  // namespace quelvo
