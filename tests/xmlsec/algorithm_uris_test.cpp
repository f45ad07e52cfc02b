// The algorithm identifiers written and recognised, each as the XML
// Signature and RFC 9231 registry (RFC 6931, RFC 4051, XML Signature 1.1)
// names it, in both directions. The GOST identifiers come from elsewhere and
// are not listed.
#include <gtest/gtest.h>

#include <string>

#include "platform/unicode.h"
#include "xmlsec/signature/algorithm_uris.h"

namespace quelvo {
namespace {

const std::string kDsig = "http://www.w3.org/2000/09/xmldsig#";
const std::string kMore = "http://www.w3.org/2001/04/xmldsig-more#";
const std::string kMore07 = "http://www.w3.org/2007/05/xmldsig-more#";
const std::string kEnc = "http://www.w3.org/2001/04/xmlenc#";

// Each row is checked both ways: the method is written as its identifier in UTF-8, and the
// identifier is read back to the method, with the identifier printed on a mismatch.
TEST(AlgorithmUris, SignatureMethodsAsRegistered) {
  // DSA-SHA256 sits in the XML Signature 1.1 namespace; Whirlpool and the ECDSA RIPEMD-160 form
  // sit in the 2007 namespace, while RSA-RIPEMD160 stays in 2001, and every RSA-PSS form uses the
  // 2007 namespace.
  const std::pair<TElXMLSignatureMethod, std::string> rows[] = {
      {xsmDSS, kDsig + "dsa-sha1"},
      {xsmRSA_MD5, kMore + "rsa-md5"},
      {xsmRSA_SHA1, kDsig + "rsa-sha1"},
      {xsmRSA_SHA224, kMore + "rsa-sha224"},
      {xsmRSA_SHA256, kMore + "rsa-sha256"},
      {xsmRSA_SHA384, kMore + "rsa-sha384"},
      {xsmRSA_SHA512, kMore + "rsa-sha512"},
      {xsmRSA_RIPEMD160, kMore + "rsa-ripemd160"},
      {xsmRSA_Whirlpool, kMore07 + "rsa-whirlpool"},
      {xsmDSA_SHA256, "http://www.w3.org/2009/xmldsig11#dsa-sha256"},
      {xsmECDSA_SHA1, kMore + "ecdsa-sha1"},
      {xsmECDSA_SHA224, kMore + "ecdsa-sha224"},
      {xsmECDSA_SHA256, kMore + "ecdsa-sha256"},
      {xsmECDSA_SHA384, kMore + "ecdsa-sha384"},
      {xsmECDSA_SHA512, kMore + "ecdsa-sha512"},
      {xsmECDSA_RIPEMD160, kMore07 + "ecdsa-ripemd160"},
      {xsmECDSA_Whirlpool, kMore07 + "ecdsa-whirlpool"},
      {xsmRSA_PSS, kMore07 + "rsa-pss"},
      {xsmRSA_PSS_MD5_MGF1, kMore07 + "md5-rsa-MGF1"},
      {xsmRSA_PSS_SHA1_MGF1, kMore07 + "sha1-rsa-MGF1"},
      {xsmRSA_PSS_SHA224_MGF1, kMore07 + "sha224-rsa-MGF1"},
      {xsmRSA_PSS_SHA256_MGF1, kMore07 + "sha256-rsa-MGF1"},
      {xsmRSA_PSS_SHA384_MGF1, kMore07 + "sha384-rsa-MGF1"},
      {xsmRSA_PSS_SHA512_MGF1, kMore07 + "sha512-rsa-MGF1"},
      {xsmRSA_PSS_RIPEMD160_MGF1, kMore07 + "ripemd160-rsa-MGF1"},
      {xsmRSA_PSS_Whirlpool_MGF1, kMore07 + "whirlpool-rsa-MGF1"},
  };
  for (const auto& [method, uri] : rows) {
    EXPECT_EQ(Utf16ToUtf8(SignatureMethodUri(method)), uri);
    EXPECT_EQ(SignatureMethodByUri(Utf8ToUtf16(uri)), method) << uri;
  }
  // The identifier once written for RSA-SHA224 is no registered one.
  EXPECT_EQ(SignatureMethodByUri(Utf8ToUtf16(kMore07 + "rsa-sha224")), std::nullopt);
}

TEST(AlgorithmUris, DigestMacAndCanonicalizationMethodsAsRegistered) {
  // SHA-256, SHA-512 and RIPEMD-160 digests use the XML Encryption namespace, while SHA-224 and
  // SHA-384 use the 2001 additions.
  const std::pair<TElXMLDigestMethod, std::string> digests[] = {
      {xdmMD5, kMore + "md5"},           {xdmSHA1, kDsig + "sha1"},     {xdmSHA224, kMore + "sha224"},
      {xdmSHA256, kEnc + "sha256"},      {xdmSHA384, kMore + "sha384"}, {xdmSHA512, kEnc + "sha512"},
      {xdmRIPEMD160, kEnc + "ripemd160"}, {xdmWhirlpool, kMore07 + "whirlpool"},
  };
  for (const auto& [method, uri] : digests) {
    EXPECT_EQ(Utf16ToUtf8(DigestMethodUri(method)), uri);
    EXPECT_EQ(DigestMethodByUri(Utf8ToUtf16(uri)), method) << uri;
  }
  const std::pair<TElXMLMACMethod, std::string> macs[] = {
      {xmmHMAC_MD5, kMore + "hmac-md5"},       {xmmHMAC_SHA1, kDsig + "hmac-sha1"},
      {xmmHMAC_SHA224, kMore + "hmac-sha224"}, {xmmHMAC_SHA256, kMore + "hmac-sha256"},
      {xmmHMAC_SHA384, kMore + "hmac-sha384"}, {xmmHMAC_SHA512, kMore + "hmac-sha512"},
      {xmmHMAC_RIPEMD160, kMore + "hmac-ripemd160"},
  };
  // MAC methods are checked only in the writing direction.
  for (const auto& [method, uri] : macs) EXPECT_EQ(Utf16ToUtf8(MacMethodUri(method)), uri);
  const std::pair<TElXMLCanonicalizationMethod, std::string> forms[] = {
      {xcmCanon, "http://www.w3.org/TR/2001/REC-xml-c14n-20010315"},
      {xcmCanonComment, "http://www.w3.org/TR/2001/REC-xml-c14n-20010315#WithComments"},
      {xcmExclCanon, "http://www.w3.org/2001/10/xml-exc-c14n#"},
      {xcmExclCanonComment, "http://www.w3.org/2001/10/xml-exc-c14n#WithComments"},
      {xcmMinCanon, kDsig + "minimal"},
      {xcmCanon_v1_1, "http://www.w3.org/2006/12/xml-c14n11"},
      {xcmCanonComment_v1_1, "http://www.w3.org/2006/12/xml-c14n11#WithComments"},
  };
  for (const auto& [method, uri] : forms) {
    EXPECT_EQ(Utf16ToUtf8(CanonicalizationMethodUri(method)), uri);
    EXPECT_EQ(CanonicalizationMethodByUri(Utf8ToUtf16(uri)), method) << uri;
  }
  // The enveloped-signature transform is a fixed constant rather than an enumerated method, so it
  // is compared directly.
  EXPECT_EQ(Utf16ToUtf8(kEnvelopedSignatureUri), kDsig + "enveloped-signature");
}

}  // namespace
}  // namespace quelvo
