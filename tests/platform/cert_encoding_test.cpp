// A certificate keeps the bytes it was read from as its encoding through
// every reader and the PKCS #7 writer: re-encoding would normalise forms
// that its signature covers.
#include <gtest/gtest.h>

#include "platform/base64.h"
#include "platform/crypto/cert_reader.h"
#include "platform/crypto/pkcs12.h"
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

// One DER element (lengths below 64 KiB).
std::string Der(unsigned char tag, const std::string& content) {
  std::string out(1, static_cast<char>(tag));
  std::size_t n = content.size();
  if (n < 0x80) {
    out += static_cast<char>(n);
  } else if (n < 0x100) {
    out += "\x81" + std::string(1, static_cast<char>(n));
  } else {
    out += "\x82" + std::string(1, static_cast<char>(n >> 8)) + std::string(1, static_cast<char>(n & 0xFF));
  }
  return out + content;
}

// A PKCS #12 file without integrity check or encryption whose one bag holds
// `certificate` as given: openssl would re-encode it on export.
std::string Pkcs12Holding(const std::string& certificate) {
  const std::string data_oid("\x06\x09\x2A\x86\x48\x86\xF7\x0D\x01\x07\x01", 11);
  const std::string cert_bag_oid("\x06\x0B\x2A\x86\x48\x86\xF7\x0D\x01\x0C\x0A\x01\x03", 13);
  const std::string x509_oid("\x06\x0A\x2A\x86\x48\x86\xF7\x0D\x01\x09\x16\x01", 12);
  std::string bag = Der(0x30, cert_bag_oid + Der(0xA0, Der(0x30, x509_oid + Der(0xA0, Der(0x04, certificate)))));
  std::string safe = Der(0x30, data_oid + Der(0xA0, Der(0x04, Der(0x30, bag))));
  std::string auth_safe = Der(0x30, data_oid + Der(0xA0, Der(0x04, Der(0x30, safe))));
  return Der(0x30, std::string("\x02\x01\x03", 3) + auth_safe);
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

TEST(CertificateEncoding, BytesAsReadSurviveAPkcs12Bag) {
  const std::string odd = WithUnusedSignatureBits();
  std::optional<TElX509Certificate> cert = LoadPkcs12Certificate(Pkcs12Holding(odd), "");
  ASSERT_TRUE(cert);
  EXPECT_EQ(cert->DER(), odd);
  std::optional<TElX509Certificate> plain = LoadPkcs12Certificate(Pkcs12Holding(Fixture("signer.der")), "");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->DER(), Fixture("signer.der"));
}

}  // namespace
}  // namespace quelvo
