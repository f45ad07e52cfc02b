// Finds the certificate a signature names in its KeyInfo: an X509Data
// certificate, or the binary security token a WS-Security token reference
// points at.
#pragma once

#include <vector>

#include "platform/crypto/x509_certificate.h"
#include "xmlsec/dom/xml_dom.h"
#include "xmlsec/verify/id_index.h"

namespace quelvo {

struct TElXMLSigningCertificate {
  TElX509Certificate certificate;
  std::vector<TElX509Certificate> others;  // further certificates given beside it (a chain)
};

// Raises EElXMLSecurityError with the reason when no certificate is found.
// Of several X509Certificate elements, the signing certificate is the one
// that issued none of the others.
TElXMLSigningCertificate LocateSigningCertificate(const TElXMLDOMElement* keyInfo, const TElXMLIdIndex& ids);

}  // namespace quelvo
