/*
 * Checks how TX509Certificate fills its shared certificate object from PKCS #12, DER, PEM, PKCS #7
 * and base64 input, which certificate and key a PKCS #12 bag yields, and how a PKCS #7 bundle is
 * written. The loaders fail in different ways: LoadFromPfx and LoadFromFile return false for data
 * they cannot read but throw for a missing file, while LoadFromBase64 throws ECertificateError.
 * Each failing load tested leaves the object's content as it was. Some fixtures are made with
 * openssl, and some outputs are compared with what openssl itself writes.
 */
#include <gtest/gtest.h>

#include "platform/base64.h"
#include "platform/crypto/crypto_errors.h"
#include "platform/crypto/pkcs12.h"
#include "platform/unicode.h"
#include "tests/platform/test_files.h"
#include "x509cert/x509_certificate.h"

namespace quelvo {
namespace {

using testing::Fixture;
using testing::FixturePath;
using testing::RunCommand;
using testing::ScratchDir;

const std::u16string kSignerName = u"Compañía Ñandú S.A.";

std::u16string Path(const std::string& fixture) { return Utf8ToUtf16(FixturePath(fixture)); }

TEST(LoadFromPfx, ChoosesTheEndEntityAndItsKey) {
  // For each bag the chosen certificate must be the signer's end entity, compared by its DER
  // bytes, and has_key tells whether that certificate's own private key came with it.
  struct Case { const char* file; const char* password; bool has_key; };
  for (const Case& c : {Case{"signer.p12", "quelvo-test", true},
                        Case{"signer-legacy.p12", "quelvo-test", true},
                        Case{"signer-nopass.p12", "", true},
                        Case{"nokey.p12", "quelvo-test", false},
                        // The key pairs with the CA, which comes first; the end
                        // entity is still the one taken, without a key.
                        Case{"ca-key-first.p12", "quelvo-test", false}}) {
    TX509Certificate certificate{CertificateStore()};
    ASSERT_TRUE(certificate.LoadFromPfx(Path(c.file), Utf8ToUtf16(c.password))) << c.file;
    EXPECT_EQ(certificate.Subject().CommonName, kSignerName) << c.file;
    EXPECT_EQ(certificate.cert->DER(), Fixture("signer.der")) << c.file;
    EXPECT_EQ(certificate.HasPrivateKey(), c.has_key) << c.file;
    EXPECT_EQ(certificate.Subject().FullName, u"") << c.file;  // not from the store
  }
}

TEST(LoadFromPfx, NonAsciiPasswordsAsOpensslWritesThem) {
  ScratchDir dir;
  // openssl writes the bag once in its current format and once with -legacy. An ASCII look-alike
  // of the password must fail, so the non-ASCII characters have to be encoded as openssl encodes
  // them.
  for (const char* legacy : {"", "-legacy "}) {
    RunCommand(std::string("openssl pkcs12 -export ") + legacy + "-in " + FixturePath("signer-cert.pem") +
               " -inkey " + FixturePath("signer.key") + " -passout 'pass:Contraseña ñ€' -out " +
               (dir / "utf8.p12"));
    TX509Certificate certificate{CertificateStore()};
    EXPECT_FALSE(certificate.LoadFromPfx(Utf8ToUtf16(dir / "utf8.p12"), u"Contrasena n"));
    EXPECT_TRUE(certificate.LoadFromPfx(Utf8ToUtf16(dir / "utf8.p12"), u"Contraseña ñ€")) << legacy;
    EXPECT_TRUE(certificate.HasPrivateKey()) << legacy;
  }
}

TEST(LoadFromPfx, AFailedLoadChangesNothing) {
  TX509Certificate certificate{CertificateStore()};
  // The object held inside the TX509Certificate is kept aside, to check later that loads change
  // its content and not which object is held.
  std::shared_ptr<TElX509Certificate> shared = certificate.cert;
  EXPECT_FALSE(certificate.LoadFromPfx(Path("signer.p12"), u"wrong"));
  EXPECT_TRUE(certificate.Subject().CommonName.empty());
  EXPECT_TRUE(shared->IsEmpty());

  ASSERT_TRUE(certificate.LoadFromPfx(Path("nokey.p12"), u"quelvo-test"));
  // After a good load, a wrong password, a bare DER certificate and a lone key file each return
  // false and leave the signer loaded.
  for (const char* file : {"signer.p12", "signer.der", "ca.key"})
    EXPECT_FALSE(certificate.LoadFromPfx(Path(file), u"wrong")) << file;
  EXPECT_EQ(certificate.Subject().CommonName, kSignerName);
  EXPECT_EQ(certificate.SerialNumber(), u"1A2B3C4D5E6F");
  // The loads replaced the content of the shared object, not the object.
  EXPECT_EQ(certificate.cert, shared);
  EXPECT_EQ(shared->DER(), Fixture("signer.der"));
}

TEST(LoadFromPfx, RaisesForMissingFilesAndFilesWithoutCertificates) {
  TX509Certificate certificate{CertificateStore()};
  // A missing file throws EFOpenError, while a bag that opens with its password but holds only a
  // key throws ECertificateError.
  EXPECT_THROW(certificate.LoadFromPfx(Path("no-such.p12"), u""), EFOpenError);
  try {
    certificate.LoadFromPfx(Path("keyonly.p12"), u"quelvo-test");
    FAIL() << "no error";
  } catch (const ECertificateError& e) {
    EXPECT_EQ(e.Message(), "No certificate found");
  }
  // With the wrong password the same file is simply not read.
  EXPECT_FALSE(certificate.LoadFromPfx(Path("keyonly.p12"), u"wrong"));
}

// SelectPkcs12Certificate returns an index into the bag. An end entity comes first; among
// certificates that issue each other, the first with a key wins; otherwise the first of all is
// taken.
TEST(Pkcs12Selection, FallsBackInOrder) {
  auto ca = TElX509Certificate::FromDer(RunCommand("openssl x509 -outform DER -in " + FixturePath("ca.pem")));
  auto signer = TElX509Certificate::FromDer(Fixture("signer.der"));
  auto persona = TElX509Certificate::FromDer(
      RunCommand("openssl x509 -outform DER -in " + FixturePath("persona.pem")));
  // The copy gains the CA's key, so the two entries hold the same certificate and differ only in
  // the key.
  auto ca_with_key = ca;
  ca_with_key.SetKey(PrivateKey::FromPem(Fixture("ca.key")));
  struct Case { std::vector<TElX509Certificate> certs; std::size_t chosen; };
  for (const auto& [certs, chosen] :
       {Case{{ca}, 0},
        Case{{ca, signer}, 1},           // the end entity, wherever it stands
        Case{{signer, persona, ca}, 0},  // the first of two end entities
        Case{{ca, ca_with_key}, 1},      // each issues the other: the first with a key
        Case{{ca, ca}, 0}})              // nothing else decides: the first
    EXPECT_EQ(SelectPkcs12Certificate(certs), chosen);
}

TEST(LoadFromFile, ReadsEveryCertificateForm) {
  struct Case { const char* file; bool loaded; bool has_key; };
  // LoadFromFile tells the form from the content. A PEM bundle with a key and an unencrypted bag
  // bring the key along, while an encrypted bag, a bare key and a file that is no certificate
  // return false.
  for (const Case& c : {Case{"signer.der", true, false}, Case{"signer-cert.pem", true, false},
                        Case{"signer-bundle.pem", true, true}, Case{"signer.p7b", true, false},
                        Case{"signer-nopass.p12", true, true},
                        Case{"signer.p12", false, false},  // needs a password
                        Case{"signer.key", false, false}, Case{"make-certs.sh", false, false}}) {
    TX509Certificate certificate{CertificateStore()};
    EXPECT_EQ(certificate.LoadFromFile(Path(c.file)), c.loaded) << c.file;
    EXPECT_EQ(certificate.HasPrivateKey(), c.has_key) << c.file;
    EXPECT_EQ(certificate.Subject().CommonName, c.loaded ? kSignerName : u"") << c.file;
  }
  TX509Certificate certificate{CertificateStore()};
  EXPECT_THROW(certificate.LoadFromFile(Path("no-such.pem")), EFOpenError);
}

TEST(LoadFromFile, ACertificateWithAnUnreadableTimeIsNotLoaded) {
  std::string der = Fixture("signer.der");
  // One character of the certificate's validity time is overwritten, so the DER still parses but
  // the time no longer reads.
  std::size_t time = der.find("250101000000Z");
  ASSERT_NE(time, std::string::npos);
  der[time + 2] = 'X';  // still DER, but no time
  ScratchDir dir;
  { std::ofstream(dir / "bad.der", std::ios::binary) << der; }
  { std::ofstream(dir / "bad.pem") << "-----BEGIN CERTIFICATE-----\n" << EncodeBase64(der) << "\n-----END CERTIFICATE-----\n"; }
  TX509Certificate certificate{CertificateStore()};
  EXPECT_FALSE(certificate.LoadFromFile(Utf8ToUtf16(dir / "bad.der")));
  EXPECT_FALSE(certificate.LoadFromFile(Utf8ToUtf16(dir / "bad.pem")));
  // The same bytes given as base64 throw where the file loaders returned false, and no certificate
  // is left loaded.
  EXPECT_THROW(certificate.LoadFromBase64(Latin1ToUtf16(EncodeBase64(der))), ECertificateError);
  EXPECT_TRUE(certificate.cert->IsEmpty());
}

TEST(SaveToFile, WritesTheBundleOpensslWrites) {
  ScratchDir dir;
  TX509Certificate certificate{CertificateStore()};
  EXPECT_FALSE(certificate.SaveToFile(Utf8ToUtf16(dir / "empty.p7b")));  // nothing held
  ASSERT_TRUE(certificate.LoadFromPfx(Path("signer.p12"), u"quelvo-test"));
  ASSERT_TRUE(certificate.SaveToFile(Utf8ToUtf16(dir / "out.p7b")));
  // Byte for byte what "openssl crl2pkcs7 -nocrl" makes of the same certificate.
  EXPECT_EQ(testing::ReadFileBytes(dir / "out.p7b"), Fixture("signer.p7b"));
  // Reading the bundle back through openssl yields the signer's DER, so the certificate in the
  // bundle is the one loaded.
  EXPECT_EQ(RunCommand("openssl pkcs7 -inform DER -print_certs -in " + (dir / "out.p7b") +
                       " | openssl x509 -outform DER"),
            Fixture("signer.der"));
  // A path in a missing directory and an empty path both return false rather than throwing.
  EXPECT_FALSE(certificate.SaveToFile(Utf8ToUtf16(dir / "no-such-dir/out.p7b")));
  EXPECT_FALSE(certificate.SaveToFile(u""));
}

TEST(LoadFromBase64, AcceptsLinesAndRefusesAnythingElse) {
  const std::string der = Fixture("signer.der");
  const std::u16string flat = Latin1ToUtf16(EncodeBase64(der));
  std::u16string crlf;
  // These are the same base64 characters broken into 64-character lines ended by CR LF. Both forms
  // load, as do the fixture and text ending in CR LF plus NUL characters, and GetEncodeCert always
  // gives back the unbroken form.
  for (std::size_t i = 0; i < flat.size(); i += 64) crlf += flat.substr(i, 64) + u"\r\n";
  for (const std::u16string& text :
       {flat, crlf, Utf8ToUtf16(Fixture("signer.b64")), flat + u"\r\n" + std::u16string(3, u'\0')}) {
    TX509Certificate certificate{CertificateStore()};
    EXPECT_TRUE(certificate.LoadFromBase64(text));
    EXPECT_EQ(certificate.cert->DER(), der);
    EXPECT_EQ(certificate.GetEncodeCert(), flat);
  }
  struct Bad { std::u16string text; const char* message; };
  std::u16string high = flat;
  high[10] = u'\u0141';  // a code unit whose high byte is not zero
  std::u16string inner_nul = flat;
  inner_nul.insert(64, 1, u'\0');
  // An inner space, a code unit above Latin-1, an inner NUL, a cut tail, well-formed base64 that
  // is no certificate, empty text and surplus padding all give the same message. Only oversized
  // data gets its own message, and in every case the object stays empty.
  for (const Bad& b : {Bad{flat.substr(0, 64) + u" " + flat.substr(64), "Invalid certificate data"},
                       Bad{high, "Invalid certificate data"},
                       Bad{inner_nul, "Invalid certificate data"},
                       Bad{flat.substr(0, flat.size() - 4), "Invalid certificate data"},
                       Bad{u"QUJD", "Invalid certificate data"},
                       Bad{u"", "Invalid certificate data"},
                       Bad{u"QQ===", "Invalid certificate data"},
                       Bad{Latin1ToUtf16(EncodeBase64(std::string(32769, 'A'))),
                           "Certificate is too long"}}) {
    TX509Certificate certificate{CertificateStore()};
    try {
      certificate.LoadFromBase64(b.text);
      ADD_FAILURE() << "no error for " << Utf16ToUtf8(b.text.substr(0, 20));
    } catch (const ECertificateError& e) {
      EXPECT_EQ(e.Message(), b.message);
    }
    EXPECT_TRUE(certificate.cert->IsEmpty());
  }
}

TEST(LoadByIssuerSerial, ChangesNothing) {
  TX509Certificate certificate{CertificateStore()};
  ASSERT_TRUE(certificate.LoadFromFile(Path("signer.der")));
  // A lookup by issuer and serial returns false here and keeps the certificate already loaded.
  EXPECT_FALSE(certificate.LoadByIssuerSerial(u"CN=Quelvo Test CA", u"1"));
  EXPECT_EQ(certificate.cert->DER(), Fixture("signer.der"));
}

}  // namespace
}  // namespace quelvo
