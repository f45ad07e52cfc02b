// A certificate keeps the bytes it was read from as its encoding through
// every reader and the PKCS #7 writer: re-encoding would normalise forms
// that its signature covers.
#include <gtest/gtest.h>

#include "platform/base64.h"
#include "platform/crypto/cert_reader.h"
#include "test_files.h"

namespace quelvo {
namespace {

using testing::Fixture;
using testing::FixturePath;
using testing::RunCommand;

// The fixture certificate with a bit set after the end of its signature
// (the BIT STRING's unused bits are not zero), which an encoder drops.
std::string WithUnusedSignatureBits() {
  std::string der = Fixture("signer.der");
  // The signature is the last element: 03 82 01 01 00, then 256 bytes.
  std::size_t unused = der.size() - 257;
  EXPECT_EQ(der.substr(unused - 4, 5), std::string("\x03\x82\x01\x01\x00", 5));
  der[unused] = 1;
  der.back() = static_cast<char>(der.back() | 1);
  return der;
}

std::string Pem(const std::string& label, const std::string& der) {
  std::string base64 = EncodeBase64(der), pem = "-----BEGIN " + label + "-----\n";
  for (std::size_t i = 0; i < base64.size(); i += 64) pem += base64.substr(i, 64) + "\n";
  return pem + "-----END " + label + "-----\n";
}

TEST(CertificateEncoding, TheBundleWriterMatchesOpenssl) {
  std::optional<TElX509Certificate> cert = TElX509Certificate::TryFromDer(Fixture("signer.der"));
  ASSERT_TRUE(cert);
  std::optional<std::string> bundle = WritePkcs7Certificates(*cert);
  ASSERT_TRUE(bundle);
  EXPECT_EQ(*bundle, RunCommand("openssl crl2pkcs7 -nocrl -outform DER -certfile " + FixturePath("signer-cert.pem")));
}

TEST(CertificateEncoding, BytesAsReadSurviveBundlesBothWays) {
  const std::string odd = WithUnusedSignatureBits();
  std::optional<TElX509Certificate> cert = TElX509Certificate::TryFromDer(odd);
  ASSERT_TRUE(cert);
  EXPECT_EQ(cert->DER(), odd);
  std::optional<std::string> bundle = WritePkcs7Certificates(*cert);
  ASSERT_TRUE(bundle);
  EXPECT_NE(bundle->find(odd), std::string::npos);

  std::optional<TElX509Certificate> fromDer = ReadCertificateAuto(*bundle);
  ASSERT_TRUE(fromDer);
  EXPECT_EQ(fromDer->DER(), odd);
  PemContents fromPem = ReadPem(Pem("PKCS7", *bundle));
  ASSERT_EQ(fromPem.certificates.size(), 1u);
  EXPECT_EQ(fromPem.certificates[0].DER(), odd);
}

}  // namespace
}  // namespace quelvo
