/*
 * Tests digests against known answers for "abc", computed at once and in pieces. Tests an RSA
 * private key read from PEM: its public parts, and PKCS #1 signatures compared byte for byte with
 * the openssl command line, whole and through the signing stream. Also tests matching the key
 * against certificates and refusing input that is not a key.
 */
#include <gtest/gtest.h>

#include "platform/crypto/digest.h"
#include "platform/crypto/private_key.h"
#include "platform/crypto/rsa_signing_stream.h"
#include "platform/crypto/x509_certificate.h"
#include "platform/exception.h"
#include "test_files.h"

namespace quelvo {
namespace {

using testing::Fixture;
using testing::FixturePath;
using testing::RunCommand;
using testing::ScratchDir;

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  // Each byte becomes two lowercase hex digits, high nibble first, e.g. 0xA9 as "a9".
  for (unsigned char b : bytes) out += {digits[b >> 4], digits[b & 15]};
  return out;
}

TEST(Digest, KnownAnswers) {
  struct Case { DigestAlgorithm algorithm; const char* hex; };
  for (const Case& c :
       {Case{DigestAlgorithm::MD5, "900150983cd24fb0d6963f7d28e17f72"},
        Case{DigestAlgorithm::SHA1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
        Case{DigestAlgorithm::SHA224, "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
        Case{DigestAlgorithm::SHA256,
             "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        Case{DigestAlgorithm::SHA384,
             "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        Case{DigestAlgorithm::SHA512,
             "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"}}) {
    EXPECT_EQ(Hex(ComputeDigest(c.algorithm, "abc")), c.hex);
    IncrementalDigest pieces(c.algorithm);
    // An empty piece between the others must leave the digest unchanged.
    for (const char* piece : {"a", "", "bc"}) pieces.Update(piece);
    EXPECT_EQ(Hex(pieces.Final()), c.hex);
  }
}

TEST(PrivateKey, SignsLikeOpensslAndExposesItsPublicPart) {
  PrivateKey key = PrivateKey::FromPem(Fixture("signer.key"));
  EXPECT_TRUE(key.IsRsa());
  EXPECT_EQ(key.Bits(), 2048);
  EXPECT_TRUE(key.IsValid());
  // The exponent 65537 as big-endian bytes with no leading zero.
  EXPECT_EQ(key.RsaPublicExponent(), std::string("\x01\x00\x01", 3));
  EXPECT_EQ(key.RsaModulus().size(), 256u);
  // A 2048-bit modulus fills exactly 256 bytes, so its first byte is nonzero and no sign byte is
  // kept.
  EXPECT_NE(static_cast<unsigned char>(key.RsaModulus()[0]), 0);

  ScratchDir dir;
  const std::string data = "<SignedInfo>firmar ñ</SignedInfo>";
  { std::ofstream(dir / "data", std::ios::binary) << data; }
  for (const auto& [algorithm, name] : {std::pair{DigestAlgorithm::SHA1, "sha1"},
                                        std::pair{DigestAlgorithm::SHA256, "sha256"},
                                        std::pair{DigestAlgorithm::MD5, "md5"}}) {
    std::string expected = RunCommand(std::string("openssl dgst -") + name + " -sign " +
                                      FixturePath("signer.key") + " " + (dir / "data"));
    // PKCS #1 v1.5 signatures are deterministic, so the bytes must equal openssl's exactly.
    EXPECT_EQ(Hex(key.SignRsaPkcs1(algorithm, data)), Hex(expected)) << name;
    // The same signature when the data comes in pieces.
    RsaPkcs1SigningStream pieces(key, algorithm);
    pieces.WriteBytes(data.substr(0, 5));
    pieces.WriteBytes("");
    pieces.WriteBytes(data.substr(5));
    EXPECT_EQ(Hex(pieces.Final()), Hex(expected)) << name << " in pieces";
  }
}

TEST(PrivateKey, MatchesOnlyItsOwnCertificate) {
  PrivateKey key = PrivateKey::FromPem(Fixture("signer.key"));
  TElX509Certificate signer = TElX509Certificate::FromDer(Fixture("signer.der"));
  TElX509Certificate ca = TElX509Certificate::FromDer(
      RunCommand("openssl x509 -outform DER -in " + FixturePath("ca.pem")));
  EXPECT_TRUE(key.MatchesPublicKey(signer.PublicKeyInfo()));
  EXPECT_FALSE(key.MatchesPublicKey(ca.PublicKeyInfo()));
  // A key that does not match is not attached, and the certificate stays without one.
  EXPECT_FALSE(ca.AttachKeyIfMatching(key));
  EXPECT_FALSE(ca.HasPrivateKey());
  EXPECT_TRUE(signer.AttachKeyIfMatching(key));
  ASSERT_NE(signer.Key(), nullptr);
}

TEST(PrivateKey, RefusesWhatIsNotAKey) {
  EXPECT_THROW(PrivateKey::FromPem("not a key"), Exception);
  // A certificate in PEM is refused as a key, like text that is no PEM at all.
  EXPECT_THROW(PrivateKey::FromPem(Fixture("signer-cert.pem")), Exception);
}

}  // namespace
}  // namespace quelvo
