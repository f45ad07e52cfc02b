// What envelope signing and checking read from a CFE in the engine's tree:
// the CFE element of an envelope child (itself, or the CFE inside a
// CFE_Adenda), its own signature, and the TipoCFE, Serie and Nro that name it.
#pragma once

#include <optional>
#include <string>

#include "xmlsec/dom/xml_dom.h"

namespace quelvo {

struct TCFEIdentity {
  std::optional<std::string> tipo, serie, nro;  // UTF-8, trimmed; none when absent
};

// True for the envelope children that carry a CFE: local name CFE or CFE_Adenda.
bool IsCFEUnitName(std::string_view localName);
// `unit` when its local name is CFE, else its first child element so named; null for none.
TElXMLDOMElement* CFEOfUnit(TElXMLDOMElement* unit);
// The last child element of `cfe` that is an XML Signature Signature (any prefix), or null.
TElXMLDOMElement* OwnSignatureOf(const TElXMLDOMElement* cfe);
// The first DigestValue of `signature`'s SignedInfo, as written (white space removed).
std::string FirstDigestValue(const TElXMLDOMElement* signature);
// The first TipoCFE, Serie and Nro under `cfe` (by local name, depth first).
TCFEIdentity ReadCFEIdentity(const TElXMLDOMElement* cfe);
// "CFE 3 (Serie A, Nro 501)", or "CFE 3" when both are absent.
std::string DescribeCFE(int index, const TCFEIdentity& identity);
// The DigestValue of the signature of a signed CFE document: under the
// root's last child element whose local name is CFE (else the root), its last
// XML Signature child, and in that the last SignedInfo, Reference and
// DigestValue. The values of the DigestValue's children together (text,
// entity references, CDATA sections, comments and instructions); empty when
// there is none or it is not base64 text.
std::u16string SignedCfeDigestValue(const TElXMLDOMDocument& document);
// The text content of `element`'s own text children, trimmed.
std::u16string ElementText(const TElXMLDOMElement* element);
// The first child element of `node`, or null.
TElXMLDOMElement* FirstChildElement(const TElXMLDOMNode* node);

}  // namespace quelvo
