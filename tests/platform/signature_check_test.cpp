// RSA signature checks with a certificate's public key, and trust anchors
// read from PEM files and directories.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/crypto/cert_reader.h"
#include "platform/crypto/crypto_errors.h"
#include "platform/crypto/private_key.h"
#include "platform/crypto/public_key.h"
#include "platform/crypto/trust_anchors.h"
#include "test_files.h"

namespace quelvo {
namespace {

using testing::Fixture;
using testing::FixturePath;

TEST(VerifyRsaPkcs1, AcceptsOnlyTheSignatureOfTheDataUnderItsKey) {
  PrivateKey key = PrivateKey::FromPem(Fixture("signer.key"));
  // The public key info of the certificate the signing key belongs to; other is a different
  // certificate's key.
  std::string spki = ReadPem(Fixture("signer-cert.pem")).certificates.at(0).PublicKeyInfo();
  std::string other = ReadPem(Fixture("persona.pem")).certificates.at(0).PublicKeyInfo();
  std::string signature = key.SignRsaPkcs1(DigestAlgorithm::SHA256, "datos");
  EXPECT_TRUE(IsRsaPublicKey(spki));
  EXPECT_FALSE(IsRsaPublicKey("not a key"));
  EXPECT_TRUE(VerifyRsaPkcs1(spki, DigestAlgorithm::SHA256, "datos", signature));
  // A changed byte of data, another digest algorithm, another key or a shortened signature each
  // fail; key bytes that are no key give false rather than throwing.
  EXPECT_FALSE(VerifyRsaPkcs1(spki, DigestAlgorithm::SHA256, "datoz", signature));
  EXPECT_FALSE(VerifyRsaPkcs1(spki, DigestAlgorithm::SHA1, "datos", signature));
  EXPECT_FALSE(VerifyRsaPkcs1(other, DigestAlgorithm::SHA256, "datos", signature));
  EXPECT_FALSE(VerifyRsaPkcs1(spki, DigestAlgorithm::SHA256, "datos", signature.substr(1)));
  EXPECT_FALSE(VerifyRsaPkcs1("not a key", DigestAlgorithm::SHA256, "datos", signature));
}

TEST(VerifyRsaPkcs1, TheCertificateFormsUseTheKeyReadWithIt) {
  PrivateKey key = PrivateKey::FromPem(Fixture("signer.key"));
  TElX509Certificate signer = ReadPem(Fixture("signer-cert.pem")).certificates.at(0);
  TElX509Certificate other = ReadPem(Fixture("persona.pem")).certificates.at(0);
  // A default-constructed certificate has no key, so it counts as no RSA key and verifies nothing.
  const TElX509Certificate empty;
  std::string signature = key.SignRsaPkcs1(DigestAlgorithm::SHA256, "datos");
  EXPECT_TRUE(IsRsaPublicKey(signer));
  EXPECT_FALSE(IsRsaPublicKey(empty));
  EXPECT_TRUE(VerifyRsaPkcs1(signer, DigestAlgorithm::SHA256, "datos", signature));
  EXPECT_FALSE(VerifyRsaPkcs1(signer, DigestAlgorithm::SHA256, "datoz", signature));
  EXPECT_FALSE(VerifyRsaPkcs1(other, DigestAlgorithm::SHA256, "datos", signature));
  EXPECT_FALSE(VerifyRsaPkcs1(empty, DigestAlgorithm::SHA256, "datos", signature));
  // Encrypting for the certificate gives one block of its 2048-bit modulus.
  std::string secret = "24 bytes of a 3DES key..";
  EXPECT_EQ(EncryptRsaPkcs1(signer, secret).size(), 256u);
  // With no key to encrypt to, EncryptRsaPkcs1 throws, where VerifyRsaPkcs1 returned false.
  EXPECT_THROW(EncryptRsaPkcs1(empty, secret), Exception);
}

TEST(TrustAnchors, ReadsFilesAndDirectoriesAndRefusesThoseWithoutCertificates) {
  namespace fs = std::filesystem;
  // The process id keeps this directory apart from other runs of the test at the same time.
  fs::path dir = fs::temp_directory_path() / ("quelvo-anchors-" + std::to_string(::getpid()));
  fs::create_directories(dir / "empty");
  fs::copy_file(FixturePath("ca.pem"), dir / "ca.pem", fs::copy_options::overwrite_existing);
  // AddDirectory passes over this file and the empty subdirectory without throwing; only ca.pem is
  // counted.
  std::ofstream(dir / "notes.txt") << "no certificate here";

  TrustAnchors anchors;
  anchors.AddDirectory(dir.string());
  EXPECT_EQ(anchors.Certificates().size(), 1u);
  TElX509Certificate signer = ReadPem(Fixture("signer-cert.pem")).certificates.at(0);
  // The signer's certificate chains to ca.pem, so that one anchor makes it trusted with an empty
  // second argument.
  EXPECT_TRUE(anchors.Check(signer, {}).trusted);

  // When named directly, a file or directory with no certificate throws ECertificateError, and a
  // missing file throws an Exception.
  EXPECT_THROW(anchors.AddPemFile((dir / "notes.txt").string()), ECertificateError);
  EXPECT_THROW(anchors.AddDirectory((dir / "empty").string()), ECertificateError);
  EXPECT_THROW(anchors.AddPemFile((dir / "missing.pem").string()), Exception);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quelvo
