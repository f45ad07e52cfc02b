// Finding a signature among the children of a component node, by the
// signer's rule: the last child whose name, upper-cased in the ASCII range,
// is the one looked for (the qualified name, so ds:Signature is not
// Signature).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "xmldoc/xml_document.h"

namespace quelvo {

// The last child of `node` whose name, upper-cased, is `upperName` (which
// is upper-case).
std::optional<TXMLNode> FindLastChildNamed(const TXMLNode& node, std::u16string_view upperName);
// The last child of `node` whose name, upper-cased, is "SIGNATURE".
std::optional<TXMLNode> FindSignatureNode(const TXMLNode& node);
// The text of Signature/KeyInfo/X509Data/X509Certificate under `node`, each
// found by the same rule, when that element holds just one text node; else
// empty.
std::u16string SignatureCertificateText(const TXMLNode& node);

}  // namespace quelvo
