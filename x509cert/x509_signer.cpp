#include "x509cert/x509_signer.h"

#include "platform/user_message.h"

namespace quelvo {

TX509Signer::TX509Signer() = default;

int TX509Signer::AssignX509Certificate(const TX509Certificate& Certificate, bool IncludeX509Cert,
                                       bool IncludeIssuerSerial) {
  X509KeyData = std::make_unique<TElXMLKeyInfoX509Data>();
  X509KeyData->SetIncludeKeyValue(false);
  TElXMLKeyInfoX509DataParams params;
  if (IncludeX509Cert) params.Include(xkidX509Certificate);
  if (IncludeIssuerSerial) params.Include(xkidX509IssuerSerial);
  X509KeyData->SetIncludeDataParams(params);
  X509KeyData->SetCertificate(Certificate.cert);
  return 0;
}

void TX509Signer::AssignCert(const TX509Certificate& X509Cert) { Cert.cert = X509Cert.cert; }

std::u16string TX509Signer::SignCode(const std::u16string&) {
  if (!Cert.HasPrivateKey()) ShowUserMessage("No hay Clave Privada Disponible para firmar.");
  return {};
}

std::optional<TXMLNode> TX509Signer::FindSignatureNode(const TXMLNode& node) {
  return FindLastChildNamed(node, u"SIGNATURE");
}

std::optional<TXMLNode> TX509Signer::FindLastChildNamed(const TXMLNode& node, std::u16string_view upperName) {
  std::optional<TXMLNode> found;
  for (const TXMLNode& child : node.ChildNodes()) {
    std::u16string name = child.NodeName();
    for (char16_t& c : name)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    if (name == upperName) found = child;
  }
  return found;
}

std::u16string TX509Signer::StripXmlDeclaration(const std::u16string& text) {
  if (text.find(u"<?xml") == std::u16string::npos) return text;
  std::size_t end = text.find(u'>');
  return text.substr(end + 1);
}

void TX509Signer::FormatSignatureElement(TElXMLSigner*, TElXMLDOMElement* element, int,
                                         const std::u16string&, std::u16string& StartTagWhitespace,
                                         std::u16string& EndTagWhitespace) const {
  StartTagWhitespace.clear();
  for (TElXMLDOMNode* child = element->FirstChild(); child; child = child->NextSibling()) {
    if (child->NodeType() == ntElement) {
      EndTagWhitespace.clear();
      break;
    }
  }
}

void TX509Signer::FormatSignatureText(TElXMLSigner*, std::u16string& text, TElXMLTextType textType,
                                      int, const std::u16string&) const {
  if (textType != ttBase64 || text.size() <= 64) return;
  std::u16string wrapped = u"\n";
  wrapped.reserve(text.size() + text.size() / 64 + 2);
  for (std::size_t i = 0; i < text.size(); i += 64) {
    wrapped.append(text, i, 64);
    wrapped.push_back(u'\n');
  }
  text = std::move(wrapped);
}

std::unique_ptr<TElXMLSigner> TX509Signer::MakeGenerator() const {
  auto generator = std::make_unique<TElXMLSigner>();
  generator->SetSignatureType(SignatureType);
  generator->SetCanonicalizationMethod(CanonicalizationMethod);
  generator->SetSignatureMethodType(SignatureMethodType);
  generator->SetSignatureMethod(SignatureMethod);
  generator->SetMACMethod(HMACMethod);
  generator->SetMinRsaBits(MinRsaBits);
  generator->OnFormatElement = [this](TElXMLSigner* sender, TElXMLDOMElement* element, int level,
                                      const std::u16string& path, std::u16string& start,
                                      std::u16string& end) {
    FormatSignatureElement(sender, element, level, path, start, end);
  };
  generator->OnFormatText = [this](TElXMLSigner* sender, std::u16string& text, TElXMLTextType type,
                                   int level, const std::u16string& path) {
    FormatSignatureText(sender, text, type, level, path);
  };
  return generator;
}

void TX509Signer::PrepareDocumentReference(TElXMLSigner& generator, TElXMLReferenceList& references,
                                           TElXMLDOMElement* uriNode) const {
  auto reference = std::make_unique<TElXMLReference>();
  reference->SetDigestMethod(DigestMethod);
  reference->SetURINode(uriNode ? uriNode : FXMLDocument.DocumentElement());
  reference->SetURI(u"");
  reference->TransformChain().Add(std::make_unique<TElXMLEnvelopedSignatureTransform>());
  references.Add(std::move(reference));
  generator.SetReferences(&references);
  generator.UpdateReferencesDigest();
  generator.SetKeyData(X509KeyData.get());
  generator.SetIncludeKey(true);
}

}  // namespace quelvo
