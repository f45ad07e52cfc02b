/*
 * Maps XML Signature algorithm URIs to and from the method enumerations. Each enumerator's value
 * is taken as its position in a URI table, so a lookup by URI is a linear search returning the
 * index and a lookup by method is an index check. An unknown or empty URI gives no value, and an
 * out-of-range method gives an empty view. Separate switches map digest and RSA PKCS #1 signature
 * methods to DigestAlgorithm and tell which signature methods use RSA.
 */
#include "xmlsec/signature/algorithm_uris.h"


namespace quelvo {
namespace {

// Positions must match TElXMLDigestMethod one for one; inserting or reordering an entry silently
// changes which method every later URI maps to.
constexpr std::u16string_view kDigestUris[] = {
    u"http://www.w3.org/2001/04/xmldsig-more#md5",
    u"http://www.w3.org/2000/09/xmldsig#sha1",
    u"http://www.w3.org/2001/04/xmldsig-more#sha224",
    u"http://www.w3.org/2001/04/xmlenc#sha256",
    u"http://www.w3.org/2001/04/xmldsig-more#sha384",
    u"http://www.w3.org/2001/04/xmlenc#sha512",
    u"http://www.w3.org/2001/04/xmlenc#ripemd160",
    u"urn:ietf:params:xml:ns:cpxmlsec:algorithms:gostr3411",
    u"http://www.w3.org/2007/05/xmldsig-more#whirlpool",
};

// Positions must match TElXMLSignatureMethod. A new URI belongs at the end so that existing values
// keep their URIs.
constexpr std::u16string_view kSignatureUris[] = {
    u"http://www.w3.org/2000/09/xmldsig#dsa-sha1",
    u"http://www.w3.org/2001/04/xmldsig-more#rsa-md5",
    u"http://www.w3.org/2000/09/xmldsig#rsa-sha1",
    u"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256",
    u"http://www.w3.org/2001/04/xmldsig-more#rsa-sha384",
    u"http://www.w3.org/2001/04/xmldsig-more#rsa-sha512",
    u"http://www.w3.org/2001/04/xmldsig-more#rsa-ripemd160",
    u"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha1",
    u"http://www.w3.org/2001/04/xmldsig-gost#gostr341094-gostr3411",
    u"urn:ietf:params:xml:ns:cpxmlsec:algorithms:gostr34102001-gostr3411",
    u"http://www.w3.org/2001/04/xmldsig-more#rsa-sha224",
    u"http://www.w3.org/2007/05/xmldsig-more#rsa-whirlpool",
    u"http://www.w3.org/2009/xmldsig11#dsa-sha256",
    u"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha224",
    u"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha256",
    u"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha384",
    u"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha512",
    u"http://www.w3.org/2007/05/xmldsig-more#ecdsa-ripemd160",
    u"http://www.w3.org/2007/05/xmldsig-more#ecdsa-whirlpool",
    u"http://www.w3.org/2007/05/xmldsig-more#rsa-pss",
    u"http://www.w3.org/2007/05/xmldsig-more#md5-rsa-MGF1",
    u"http://www.w3.org/2007/05/xmldsig-more#sha1-rsa-MGF1",
    u"http://www.w3.org/2007/05/xmldsig-more#sha224-rsa-MGF1",
    u"http://www.w3.org/2007/05/xmldsig-more#sha256-rsa-MGF1",
    u"http://www.w3.org/2007/05/xmldsig-more#sha384-rsa-MGF1",
    u"http://www.w3.org/2007/05/xmldsig-more#sha512-rsa-MGF1",
    u"http://www.w3.org/2007/05/xmldsig-more#ripemd160-rsa-MGF1",
    u"http://www.w3.org/2007/05/xmldsig-more#whirlpool-rsa-MGF1",
};

// MAC methods have only the method-to-URI direction here; there is no lookup by URI.
constexpr std::u16string_view kMacUris[] = {
    u"http://www.w3.org/2001/04/xmldsig-more#hmac-md5",
    u"http://www.w3.org/2000/09/xmldsig#hmac-sha1",
    u"http://www.w3.org/2001/04/xmldsig-more#hmac-sha224",
    u"http://www.w3.org/2001/04/xmldsig-more#hmac-sha256",
    u"http://www.w3.org/2001/04/xmldsig-more#hmac-sha384",
    u"http://www.w3.org/2001/04/xmldsig-more#hmac-sha512",
    u"http://www.w3.org/2001/04/xmldsig-more#hmac-ripemd160",
};

// Entry 0 is empty, so canonicalization method 0 has no URI, and an empty URI never maps back to
// it because IndexOf rejects empty input first.
constexpr std::u16string_view kCanonicalizationUris[] = {
    u"",
    u"http://www.w3.org/TR/2001/REC-xml-c14n-20010315",
    u"http://www.w3.org/TR/2001/REC-xml-c14n-20010315#WithComments",
    u"http://www.w3.org/2001/10/xml-exc-c14n#",
    u"http://www.w3.org/2001/10/xml-exc-c14n#WithComments",
    u"http://www.w3.org/2000/09/xmldsig#minimal",
    u"http://www.w3.org/2006/12/xml-c14n11",
    u"http://www.w3.org/2006/12/xml-c14n11#WithComments",
};

// An out-of-range index gives an empty view instead of failing, so callers test the result for
// emptiness.
template <std::size_t N>
std::u16string_view At(const std::u16string_view (&table)[N], unsigned index) {
  return index < N ? table[index] : std::u16string_view();
}

template <class Method, std::size_t N>
std::optional<Method> IndexOf(const std::u16string_view (&table)[N], std::u16string_view uri) {
  // Rejected up front so that the empty first canonicalization entry can never match.
  if (uri.empty()) return std::nullopt;
  // The first match wins, and no table holds a URI twice, so each URI maps to exactly one method.
  for (std::size_t i = 0; i < N; ++i)
    if (table[i] == uri) return static_cast<Method>(i);
  return std::nullopt;
}

}  // namespace

std::optional<TElXMLDigestMethod> DigestMethodByUri(std::u16string_view uri) {
  return IndexOf<TElXMLDigestMethod>(kDigestUris, uri);
}
std::optional<TElXMLSignatureMethod> SignatureMethodByUri(std::u16string_view uri) {
  return IndexOf<TElXMLSignatureMethod>(kSignatureUris, uri);
}
std::optional<TElXMLCanonicalizationMethod> CanonicalizationMethodByUri(std::u16string_view uri) {
  return IndexOf<TElXMLCanonicalizationMethod>(kCanonicalizationUris, uri);
}

std::u16string_view DigestMethodUri(TElXMLDigestMethod method) { return At(kDigestUris, method); }
std::u16string_view SignatureMethodUri(TElXMLSignatureMethod method) { return At(kSignatureUris, method); }
std::u16string_view MacMethodUri(TElXMLMACMethod method) { return At(kMacUris, method); }
std::u16string_view CanonicalizationMethodUri(TElXMLCanonicalizationMethod method) {
  // A negative method is turned away before the unsigned cast; for example -1 gives an empty view.
  return method < 0 ? std::u16string_view() : At(kCanonicalizationUris, static_cast<unsigned>(method));
}

// Only MD5 through SHA-512 have a platform algorithm here; RIPEMD-160, GOST and Whirlpool give no
// value.
std::optional<DigestAlgorithm> DigestAlgorithmOf(TElXMLDigestMethod method) {
  switch (method) {
    case xdmMD5: return DigestAlgorithm::MD5;
    case xdmSHA1: return DigestAlgorithm::SHA1;
    case xdmSHA224: return DigestAlgorithm::SHA224;
    case xdmSHA256: return DigestAlgorithm::SHA256;
    case xdmSHA384: return DigestAlgorithm::SHA384;
    case xdmSHA512: return DigestAlgorithm::SHA512;
    default: return std::nullopt;
  }
}

// Only the six plain RSA PKCS #1 methods are covered; RSA-RIPEMD-160 and RSA-Whirlpool count as
// RSA in IsRsaMethod but have no hash here.
std::optional<DigestAlgorithm> RsaPkcs1HashOf(TElXMLSignatureMethod method) {
  switch (method) {
    case xsmRSA_MD5: return DigestAlgorithm::MD5;
    case xsmRSA_SHA1: return DigestAlgorithm::SHA1;
    case xsmRSA_SHA224: return DigestAlgorithm::SHA224;
    case xsmRSA_SHA256: return DigestAlgorithm::SHA256;
    case xsmRSA_SHA384: return DigestAlgorithm::SHA384;
    case xsmRSA_SHA512: return DigestAlgorithm::SHA512;
    default: return std::nullopt;
  }
}

bool IsRsaMethod(TElXMLSignatureMethod method) {
  switch (method) {
    case xsmRSA_MD5: case xsmRSA_SHA1: case xsmRSA_SHA256: case xsmRSA_SHA384:
    case xsmRSA_SHA512: case xsmRSA_RIPEMD160: case xsmRSA_SHA224: case xsmRSA_Whirlpool:
      return true;
    default:
      // The PSS family is tested as a range. This depends on every enumerator from xsmRSA_PSS to
      // xsmRSA_PSS_Whirlpool_MGF1 being a PSS variant, which matches the last nine table entries.
      return method >= xsmRSA_PSS && method <= xsmRSA_PSS_Whirlpool_MGF1;
  }
}

}  // namespace quelvo
