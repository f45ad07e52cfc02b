// What the routes read from a CFE document: the issuer's RUT, which
// chooses the company key, and the digest of its signature, which gives the
// security code printed on the invoice.
#pragma once

#include <string>

#include "xmldoc/xml_document.h"

namespace quelvo {

// The text of the first element whose local name is RUCEmisor, in document
// order (in a CFE under Emisor, in an envelope under Caratula), trimmed;
// empty when there is none.
std::u16string DocumentRucEmisor(TXMLDocument& xml);

// The DigestValue of the signature of the signed CFE (the root's last CFE
// child, else the root); empty when there is none or it is not base64 text
// (a document that came signed).
std::u16string SignedCfeDigestValue(TXMLDocument& xml);

}  // namespace quelvo
