/*
 * Turns a signature's KeyInfo into the certificate that is to verify it. LocateSigningCertificate
 * scans KeyInfo's children in order and returns the first that yields a certificate. That is
 * either an X509Data, whose certificates FromX509Data splits into signer and others, or a
 * WS-Security SecurityTokenReference resolved through the id index. Each certificate is decoded by
 * Base64Certificate, and each failure ends in EElXMLSecurityError.
 */
#include "xmlsec/verify/key_locator.h"

#include <optional>

#include "platform/base64.h"
#include "platform/unicode.h"
#include "xmlsec/signature/algorithm_uris.h"
#include "xmlsec/soap/soap_namespaces.h"
#include "xmlsec/verify/element_lookup.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

TElX509Certificate Base64Certificate(const TElXMLDOMElement& element) {
  std::optional<std::string> der = DecodeBase64(Utf16ToUtf8(ElementText(element)));
  std::optional<TElX509Certificate> certificate;
  if (der) certificate = TElX509Certificate::TryFromDer(*der);
  // Bad base64 and bad DER raise the same error, naming the element they came from.
  if (!certificate) throw EElXMLSecurityError("Invalid certificate in " + Utf16ToUtf8(element.LocalName()));
  return std::move(*certificate);
}

bool IssuedBy(const TElX509Certificate& subject, const TElX509Certificate& issuer) {
  return subject.IssuerNameDer() == issuer.SubjectNameDer() && &subject != &issuer;
}

TElXMLSigningCertificate FromX509Data(std::vector<TElX509Certificate> certificates) {
  std::size_t leaf = 0;
  for (std::size_t i = 0; i < certificates.size(); ++i) {
    bool issuer = false;
    // Certificate i counts as an issuer only of a different, not self-signed certificate. For [CA,
    // signer], the CA issued index 1 and is passed over, and the signer issued nothing, so leaf =
    // 1. Two copies of one self-signed root do not count as issuing each other.
    for (std::size_t j = 0; j < certificates.size() && !issuer; ++j)
      issuer = i != j && IssuedBy(certificates[j], certificates[i]) &&
               certificates[j].SubjectNameDer() != certificates[j].IssuerNameDer();
    if (!issuer) {
      // When every certificate issued another, the loop never breaks and index 0 stays the signer.
      leaf = i;
      break;
    }
  }
  TElXMLSigningCertificate found{std::move(certificates[leaf]), {}};
  for (std::size_t i = 0; i < certificates.size(); ++i)
    if (i != leaf) found.others.push_back(std::move(certificates[i]));
  return found;
}

// wsse:Reference URI="#id" to a wsse:BinarySecurityToken, or an X.509 v3
// wsse:KeyIdentifier holding the certificate itself.
std::optional<TElX509Certificate> FromTokenReference(const TElXMLDOMElement& reference, const TElXMLIdIndex& ids) {
  for (TElXMLDOMElement* item : ChildElements(reference)) {
    if (IsElement(item, kWsseNamespace, u"Reference")) {
      std::u16string uri = item->GetAttribute(u"URI");
      // "#" alone and any URI not starting with # are refused, so only same-document tokens are
      // followed.
      if (uri.size() < 2 || uri[0] != u'#')
        throw EElXMLSecurityError("Security token reference to " + Utf16ToUtf8(uri) + " is not supported");
      // Find gives null both for an absent id and for one carried by several elements, so both end
      // in the error below.
      TElXMLDOMElement* token = ids.Find(std::u16string_view(uri).substr(1));
      if (!IsElement(token, kWsseNamespace, u"BinarySecurityToken"))
        throw EElXMLSecurityError("Security token reference names no binary security token");
      std::u16string type = token->GetAttribute(u"ValueType");
      // A token with no ValueType is taken as an X.509 v3 certificate.
      if (!type.empty() && type != kWsseX509v3ValueType)
        throw EElXMLSecurityError("Binary security token is not an X.509 v3 certificate");
      return Base64Certificate(*token);
    }
    // Items are tried in order: a Reference always returns or throws, while a KeyIdentifier of
    // another ValueType is skipped.
    if (IsElement(item, kWsseNamespace, u"KeyIdentifier") && item->GetAttribute(u"ValueType") == kWsseX509v3ValueType)
      return Base64Certificate(*item);
  }
  return std::nullopt;
}

}  // namespace

TElXMLSigningCertificate LocateSigningCertificate(const TElXMLDOMElement* keyInfo, const TElXMLIdIndex& ids) {
  if (!keyInfo) throw EElXMLSecurityError("No KeyInfo and no certificate given");
  // ChildElements raises for stray text in KeyInfo, and other children are ignored. An X509Data
  // with no X509Certificate, or a token reference that yields nothing, lets the scan go on to the
  // next child.
  for (TElXMLDOMElement* item : ChildElements(*keyInfo)) {
    if (IsElement(item, kXmlDsigNamespace, u"X509Data")) {
      std::vector<TElX509Certificate> certificates;
      for (TElXMLDOMElement* entry : ChildElements(*item))
        if (IsElement(entry, kXmlDsigNamespace, u"X509Certificate")) certificates.push_back(Base64Certificate(*entry));
      if (!certificates.empty()) return FromX509Data(std::move(certificates));
    } else if (IsElement(item, kWsseNamespace, u"SecurityTokenReference")) {
      if (auto certificate = FromTokenReference(*item, ids)) return {std::move(*certificate), {}};
    }
  }
  throw EElXMLSecurityError("No certificate in KeyInfo");
}

}  // namespace quelvo
