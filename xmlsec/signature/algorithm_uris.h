// The Algorithm URIs written for digest, signature and MAC methods, and the
// hash each method uses.
#pragma once

#include <optional>
#include <string_view>

#include "platform/crypto/digest.h"
#include "xmlsec/dom/xml_canonicalization_method.h"
#include "xmlsec/signature/signature_types.h"

namespace quelvo {

inline constexpr char16_t kXmlDsigNamespace[] = u"http://www.w3.org/2000/09/xmldsig#";
inline constexpr char16_t kEnvelopedSignatureUri[] = u"http://www.w3.org/2000/09/xmldsig#enveloped-signature";

// Empty for a value outside the enumeration.
std::u16string_view DigestMethodUri(TElXMLDigestMethod method);
std::u16string_view SignatureMethodUri(TElXMLSignatureMethod method);
std::u16string_view MacMethodUri(TElXMLMACMethod method);
// Empty for xcmNone and values outside the enumeration.
std::u16string_view CanonicalizationMethodUri(TElXMLCanonicalizationMethod method);

// The method an Algorithm URI names, when the table has it.
std::optional<TElXMLDigestMethod> DigestMethodByUri(std::u16string_view uri);
std::optional<TElXMLSignatureMethod> SignatureMethodByUri(std::u16string_view uri);
std::optional<TElXMLCanonicalizationMethod> CanonicalizationMethodByUri(std::u16string_view uri);

// The hash a digest method computes, when this build has it.
std::optional<DigestAlgorithm> DigestAlgorithmOf(TElXMLDigestMethod method);
// The hash of an RSASSA-PKCS1-v1_5 signature method, when it is one this
// build signs with.
std::optional<DigestAlgorithm> RsaPkcs1HashOf(TElXMLSignatureMethod method);
bool IsRsaMethod(TElXMLSignatureMethod method);

}  // namespace quelvo
