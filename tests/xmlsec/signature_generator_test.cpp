// The enveloped signature generator on its own API: every error it reports
// has its text and class, and a failure leaves the document as it was.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/crypto/cert_reader.h"
#include "platform/crypto/private_key.h"
#include "tests/platform/test_files.h"
#include "tests/xmlsec/dom_test_util.h"
#include "xmlsec/signature/signer.h"
#include "xmlsec/signature/transforms.h"

namespace quelvo {
namespace {

using testing::Failure;
using testing::Fixture;

// Writes the document in inclusive canonical form so that two states can be compared as strings.
std::string Canonical(TElXMLDOMDocument& doc) {
  TMemoryStream out;
  doc.SaveToStream(out, xcmCanon, u"");
  return out.TakeData();
}

// A document and a generator set up as the signer sets it up.
struct Rig {
  // `name`.pem and `name`.key of the fixtures are the signing certificate and key.
  explicit Rig(const std::string& name = "signer") {
    // The newline before </inv> is where SavesOneSignatureBeforeTheTrailingWhiteSpace expects the
    // signature to stop.
    doc = testing::Load("<inv xmlns='urn:inv'><n>1</n>\n</inv>");
    certificate = std::make_shared<TElX509Certificate>(
        ReadPem(Fixture(name == "signer" ? "signer-cert.pem" : name + ".pem")).certificates.at(0));
    // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a constructor;
    // a mismatch fails the test but the rig is still built.
    EXPECT_TRUE(certificate->AttachKeyIfMatching(PrivateKey::FromPem(Fixture(name + ".key"))));
    key_data.SetCertificate(certificate);
    auto reference = std::make_unique<TElXMLReference>();
    // The baseline is a SHA-1 reference over the whole document with the enveloped transform,
    // signed with RSA-SHA1 under inclusive C14N; each case changes one setting.
    reference->SetDigestMethod(xdmSHA1);
    reference->SetURINode(doc->DocumentElement());
    reference->SetURI(u"");
    reference->TransformChain().Add(std::make_unique<TElXMLEnvelopedSignatureTransform>());
    references.Add(std::move(reference));
    generator.SetSignatureType(xstEnveloped);
    generator.SetCanonicalizationMethod(xcmCanon);
    generator.SetSignatureMethodType(xmtSig);
    generator.SetSignatureMethod(xsmRSA_SHA1);
    generator.SetReferences(&references);
    generator.SetKeyData(&key_data);
    generator.SetIncludeKey(true);
  }

  std::unique_ptr<TElXMLDOMDocument> doc;
  std::shared_ptr<TElX509Certificate> certificate;
  TElXMLKeyInfoX509Data key_data;
  TElXMLReferenceList references;
  // The generator holds pointers to references and key_data, and is declared after them so that it
  // is destroyed first.
  TElXMLSigner generator;
};

TEST(SignatureGenerator, ErrorsKeepTheirTextsAndLeaveTheDocumentUnchanged) {
  // The canonical form of an untouched rig, which every case's document must still match after its
  // failure.
  const std::string before = Canonical(*Rig().doc);
  TElXMLKeyInfoX509Data keyless;
  // A certificate read from DER with no key attached, for the case that expects RSA key data.
  keyless.SetCertificate(std::make_shared<TElX509Certificate>(TElX509Certificate::FromDer(Fixture("signer.der"))));
  struct Case {
    const char* what;
    std::function<void(Rig&)> run;
    std::string failure;
  } cases[] = {
      {"no key data", [](Rig& r) { r.generator.SetKeyData(nullptr); r.generator.GenerateSignature(); },
       "EElXMLSecurityError: No key data available."},
      {"a certificate without its key", [&](Rig& r) { r.generator.SetKeyData(&keyless); r.generator.GenerateSignature(); },
       "EElXMLSecurityError: RSA key data expected."},
      {"a MAC", [](Rig& r) { r.generator.SetSignatureMethodType(xmtMAC); r.generator.GenerateSignature(); },
       "EElXMLSecurityError: HMAC key data expected."},
      {"DSA", [](Rig& r) { r.generator.SetSignatureMethod(xsmDSS); r.generator.GenerateSignature(); },
       "EElXMLSecurityError: DSA key data expected."},
      {"ECDSA", [](Rig& r) { r.generator.SetSignatureMethod(xsmECDSA_SHA256); r.generator.GenerateSignature(); },
       "EElXMLSecurityError: ECDSA key data expected"},
      {"GOST", [](Rig& r) { r.generator.SetSignatureMethod(xsmGOST2001); r.generator.GenerateSignature(); },
       "EElXMLSecurityError: Signature method not supported."},
      {"no canonicalisation", [](Rig& r) { r.generator.SetCanonicalizationMethod(xcmNone); },
       "EElXMLSecurityError: No canonicalization method used."},
      {"a prefix list for inclusive canonicalisation",
       [](Rig& r) { r.generator.SetInclusiveNamespacesPrefixList(u"a"); },
       "EElXMLError: Canonicalization method doesn't support InclusiveNamespaces PrefixList."},
      {"saving into nothing", [](Rig& r) { r.generator.GenerateSignature(); r.generator.Save(nullptr); },
       "EElXMLSecurityError: No XML element available."},
      {"saving an enveloping signature into the document",
       [&](Rig& r) { r.generator.SetSignatureType(xstEnveloping); r.generator.Save(r.doc->DocumentElement()); },
       "EElXMLSecurityError: Invalid XML element."},
  };
  // A fresh Rig for each case, so one case's settings never reach the next.
  for (const Case& c : cases) {
    Rig rig;
    // The whole text must match, class name included.
    EXPECT_EQ(Failure([&] { c.run(rig); }), c.failure) << c.what;
    EXPECT_EQ(Canonical(*rig.doc), before) << c.what;
  }
}

// RSA keys under 2048 bits do not sign unless the floor is lowered, and it
// goes no lower than 1024 bits.
TEST(SignatureGenerator, WeakKeysDoNotSign) {
  struct Case {
    const char* key;
    int floor;  // 0: the default
    std::string failure;
  } cases[] = {
      {"weak512", 0, "EElXMLSecurityError: Weak key (512 bits): signing takes an RSA key of at least 2048 bits"},
      {"weak1024", 0, "EElXMLSecurityError: Weak key (1024 bits): signing takes an RSA key of at least 2048 bits"},
      {"weak512", 1024, "EElXMLSecurityError: Weak key (512 bits): signing takes an RSA key of at least 1024 bits"},
      {"weak1024", 1024, "no error"},
      {"signer", 4096, "EElXMLSecurityError: Weak key (2048 bits): signing takes an RSA key of at least 4096 bits"},
      {"signer", 1023, "EElXMLSecurityError: The least RSA key size cannot be under 1024 bits (1023 given)"},
  };
  // Each key gets its own Rig; 'signer' is the 2048-bit key, as its expected message shows.
  for (const Case& c : cases) {
    Rig rig(c.key);
    std::string before = Canonical(*rig.doc);
    EXPECT_EQ(Failure([&] {
                // A floor of 0 keeps the default of 2048 bits; 1023 fails with its own message
                // rather than a weak-key one.
                if (c.floor) rig.generator.SetMinRsaBits(c.floor);
                rig.generator.UpdateReferencesDigest();
                rig.generator.GenerateSignature();
                rig.generator.Save(rig.doc->DocumentElement());
              }),
              c.failure)
        << c.key << " " << c.floor;
    // Only failures are checked against the original, because the success case has saved a
    // signature into the document.
    if (c.failure != "no error") {
      EXPECT_EQ(Canonical(*rig.doc), before) << c.key;
    }
  }
}

TEST(SignatureGenerator, SavesOneSignatureBeforeTheTrailingWhiteSpace) {
  Rig rig;
  rig.generator.UpdateReferencesDigest();
  rig.generator.GenerateSignature();
  rig.generator.Save(rig.doc->DocumentElement());
  std::string after = Canonical(*rig.doc);
  // The element's prefix is the caller's choice; its place is not.
  EXPECT_NE(after.find("<n>1</n><"), std::string::npos) << after;
  // The newline that followed n stays after the Signature, just before the end tag.
  EXPECT_NE(after.find("Signature>\n</inv>"), std::string::npos) << after;
  // Shows that a signature value was written along with the element.
  EXPECT_NE(after.find("SignatureValue>"), std::string::npos) << after;
}

}  // namespace
}  // namespace quelvo
