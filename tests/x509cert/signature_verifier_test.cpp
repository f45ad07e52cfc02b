// The signature verifier on the engine's own API: what it covers, and every
// reason it gives for a signature that does not hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base64.h"
#include "platform/crypto/cert_reader.h"
#include "platform/stream.h"
#include "platform/unicode.h"
#include "tests/platform/test_files.h"
#include "tests/xmlsec/dom_test_util.h"
#include "x509cert/x509_certificate.h"
#include "x509cert/x509_signer.h"
#include "xmlsec/dom/xml_dom_tree.h"
#include "xmlsec/verify/element_coverage.h"
#include "xmlsec/verify/signature_verifier.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

using testing::Fixture;
using testing::FixturePath;
using testing::Load;

// `document` signed as the signing action signs it: URI "", enveloped, RSA-SHA1.
std::string Signed(const std::string& document, const std::string& pfx = "signer.p12") {
  // Loads the signing identity from the fixture PFX with the test password. It uses EXPECT rather
  // than ASSERT because gtest's ASSERT macros can only be used in functions that return void, and
  // this helper returns the signed text.
  TX509Certificate certificate;
  EXPECT_TRUE(certificate.LoadFromPfx(Utf8ToUtf16(FixturePath(pfx)), u"quelvo-test"));
  TX509Signer signer;
  signer.AssignX509Certificate(certificate, true, false);
  // Puts the certificate in the signature, so a verifier with no certificate from the caller can
  // still find the key in KeyInfo. The tampering cases that pass a null certificate, and the check
  // that result.certificate equals signer-cert.pem, depend on this.
  signer.SetAddX509Certificate(true);
  TMemoryStream stream(document);
  // SignXml gives UTF-16. The callers search, edit and Load the answer as a std::string, so it is
  // converted to UTF-8 here.
  return Utf16ToUtf8(signer.SignXml(stream));
}

// Builds a fresh set whose only anchor is ca.pem. The verifier takes the set by pointer, so the
// caller must keep the returned object alive until it has finished calling VerifyAll.
TrustAnchors TestCa() {
  TrustAnchors anchors;
  anchors.AddPemFile(FixturePath("ca.pem"));
  return anchors;
}

// With no certificate from the caller, the key comes from the embedded certificate and trust from
// ca.pem. The one reference, URI "", covers the whole document node and leaves out the Signature
// element, as an enveloped signature must.
TEST(SignatureVerifier, ValidSignatureCoversTheDocumentButNotItself) {
  auto doc = Load(Signed("<doc xmlns=\"urn:d\"><a x=\"1\">uno</a><b>dos</b></doc>"));
  TrustAnchors anchors = TestCa();
  TElXMLSignatureVerifier verifier(*doc);
  verifier.SetTrustAnchors(&anchors);
  // VerifyAll gives one result for each Signature found. The size is asserted first so that
  // indexing results[0] is defined.
  std::vector<TElXMLSignatureResult> results = verifier.VerifyAll();
  ASSERT_EQ(results.size(), 1u);
  const TElXMLSignatureResult& result = results[0];
  // Streams the first problem only when there is one, because indexing an empty vector is
  // undefined.
  EXPECT_TRUE(result.valid) << (result.problems.empty() ? "" : result.problems[0]);
  EXPECT_TRUE(result.trust.trusted) << result.trust.reason;
  ASSERT_TRUE(result.certificate);
  EXPECT_EQ(result.certificate->DER(), ReadPem(Fixture("signer-cert.pem")).certificates.at(0).DER());
  ASSERT_EQ(result.references.size(), 1u);
  EXPECT_EQ(result.references[0].covered, doc.get());
  EXPECT_EQ(result.references[0].excluded, result.signature);

  // "a" is the first element under the root. It lies inside the covered tree and outside the
  // excluded Signature, so Covers is true for it. The Signature's first child sits inside the
  // excluded subtree, so Covers is false for that.
  TElXMLDOMElement* a = doc->DocumentElement()->FirstChild()->As<TElXMLDOMElement>();
  EXPECT_TRUE(result.Covers(a));
  EXPECT_FALSE(result.Covers(result.signature->FirstChild()));
  // The tree is as it was.
  EXPECT_EQ(doc->DocumentElement()->LastChild(), result.signature);
}

// Each case makes at most one edit to a freshly signed text and verifies it again. Digests catch
// edits to the signed content. An edit to SignedInfo leaves the digests matching but changes what
// the signature value covers. A certificate from the caller replaces the embedded one.
TEST(SignatureVerifier, TamperingAndTheCallersCertificate) {
  std::string signed_text = Signed("<doc><a x=\"1\">uno</a></doc>");
  struct Case {
    const char* name;
    std::string from, to;
    const char* certificate;  // given by the caller, or null
    const char* problem;      // null: valid
  } cases[] = {
      {"text", ">uno<", ">uno!<", nullptr, "digest mismatch in reference 1 (URI \"\")"},
      {"attribute", "x=\"1\"", "x=\"2\"", nullptr, "digest mismatch in reference 1 (URI \"\")"},
      {"signed info", "<SignedInfo>", "<SignedInfo Id=\"si\">", nullptr, "signature value does not verify"},
      {"other key", "", "", "persona.pem", "signature value does not verify"},
      {"same key", "", "", "signer-cert.pem", nullptr},
  };
  for (const Case& c : cases) {
    std::string text = signed_text;
    // An empty "from" means no edit. Only the first occurrence is replaced. Each non-empty "from"
    // must occur in the signed text, because find returning npos would make replace throw
    // std::out_of_range.
    if (!c.from.empty()) text.replace(text.find(c.from), c.from.size(), c.to);
    auto doc = Load(text);
    TElXMLSignatureVerifier verifier(*doc);
    // The optional keeps the certificate alive across VerifyAll, since the verifier is given only
    // a pointer to it. A null pointer leaves the verifier to take the key from KeyInfo.
    std::optional<TElX509Certificate> certificate;
    if (c.certificate) certificate = ReadPem(Fixture(c.certificate)).certificates.at(0);
    verifier.SetCertificate(certificate ? &*certificate : nullptr);
    // at(0) throws rather than reading out of range if no signature were found.
    TElXMLSignatureResult result = verifier.VerifyAll().at(0);
    // For "same key" no trust anchors are set, yet the result is expected to be trusted: a
    // certificate handed over by the caller is trusted as given.
    if (!c.problem) {
      EXPECT_TRUE(result.valid) << c.name;
      EXPECT_TRUE(result.trust.trusted) << c.name << ": the caller's certificate is trusted as given";
      continue;
    }
    EXPECT_FALSE(result.valid) << c.name;
    // Each tampering yields exactly one reason. The digest cases fail at the reference, and the
    // others fail only at the signature value.
    ASSERT_EQ(result.problems.size(), 1u) << c.name << ": " << result.problems.at(0);
    EXPECT_EQ(result.problems[0], c.problem) << c.name;
  }
}

// Signature elements whose values were never computed: each case checks the
// reason the verifier gives, which comes before any value is compared.
std::string Unsigned(const std::string& c14n, const std::string& method, const std::string& reference,
                     const std::string& keyInfo, const std::string& rest = "") {
  // Builds a document with ids in several attribute forms: Id, wsu:Id, and both id and ID set to
  // "dup", so "#dup" matches two elements. "rest" is placed before the Signature. DigestValue and
  // SignatureValue carry a fixed base64 text, so the base64 checks pass and the cases go on to the
  // comparisons, which then fail.
  return "<doc xmlns:wsu=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd\" "
         "xmlns:wsse=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd\">"
         "<a Id=\"a1\">uno</a><b wsu:Id=\"b1\">dos</b><c id=\"dup\"/><d ID=\"dup\"/>" + rest +
         "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><CanonicalizationMethod Algorithm=\"" +
         c14n + "\"/><SignatureMethod Algorithm=\"" + method + "\"/>" + reference +
         "</SignedInfo><SignatureValue>AAAA</SignatureValue>" + keyInfo + "</Signature></doc>";
}

// Builds one Reference with optional Transforms and a SHA-1 DigestMethod unless another is given.
// Its text begins with the 18 characters of the opening tag `<Reference URI="">`, which one case
// strips with substr(18) and replaces with "<Reference>" to get a Reference that has no URI.
std::string Reference(const std::string& uri, const std::string& transforms = "",
                      const std::string& digest = "http://www.w3.org/2000/09/xmldsig#sha1") {
  return "<Reference URI=\"" + uri + "\">" + transforms + "<DigestMethod Algorithm=\"" + digest +
         "\"/><DigestValue>AAAA</DigestValue></Reference>";
}

// A reference that covers a Manifest brings the Manifest's references in:
// each is checked and reported; a digest that does not match makes the
// signature invalid, a reference that cannot be checked leaves it not fully
// checked.
TEST(SignatureVerifier, ManifestReferencesAreCheckedAndReported) {
  const std::string c14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
  const std::string rsa = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
  // Wraps the given references in a Manifest with Id "m1", which the signature's own reference
  // "#m1" points at.
  auto manifest = [](const std::string& references) {
    return "<Manifest xmlns=\"http://www.w3.org/2000/09/xmldsig#\" Id=\"m1\">" + references + "</Manifest>";
  };
  // The Manifest holds two references: "#a1", whose digest cannot match, and an external URI,
  // which is never fetched.
  auto doc = Load(Unsigned(c14n, rsa, Reference("#m1"), "", manifest(Reference("#a1") + Reference("http://x/y"))));
  TElXMLSignatureResult result = TElXMLSignatureVerifier(*doc).VerifyAll().at(0);
  ASSERT_EQ(result.manifests.size(), 1u);
  // "reference" is the zero-based index of the SignedInfo reference that named the Manifest.
  // Messages number from 1, and "1.2" means entry 2 of the Manifest under reference 1.
  EXPECT_EQ(result.manifests[0].reference, 0u);
  ASSERT_EQ(result.manifests[0].references.size(), 2u);
  EXPECT_EQ(result.manifests[0].references[0].status, TElXMLReferenceStatus::DigestMismatch);
  EXPECT_EQ(result.manifests[0].references[1].status, TElXMLReferenceStatus::Unsupported);
  EXPECT_NE(std::find(result.problems.begin(), result.problems.end(),
                      "digest mismatch in manifest reference 1.1 (URI \"#a1\")"),
            result.problems.end());
  // Only the unfetched reference goes to "unchecked". The mismatch goes to "problems" instead,
  // because it makes the signature invalid rather than not fully checked.
  EXPECT_EQ(result.unchecked,
            std::vector<std::string>{"URI outside the document is not fetched in manifest reference 1.2 (URI \"http://x/y\")"});

  // An empty Manifest is a structural problem, reported against the reference that named it.
  auto empty = Load(Unsigned(c14n, rsa, Reference("#m1"), "", manifest("")));
  result = TElXMLSignatureVerifier(*empty).VerifyAll().at(0);
  EXPECT_NE(std::find(result.problems.begin(), result.problems.end(),
                      "Malformed signature: no Reference in Manifest (reference 1)"),
            result.problems.end());
}

// Each case is expected to fail, and the test checks the first reason it gives. Structure is
// checked before references, and the reasons about algorithms, keys and the signature value come
// only after the references' reasons.
TEST(SignatureVerifier, ReasonsForSignaturesThatDoNotHold) {
  const std::string c14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
  const std::string rsa = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
  // The signer's certificate as base64 DER. It is used both in an X509Certificate KeyInfo and as
  // the content of a binary security token.
  std::string cert = EncodeBase64(ReadPem(Fixture("signer-cert.pem")).certificates.at(0).DER());
  const std::string x509 = "<KeyInfo><X509Data><X509Certificate>" + cert + "</X509Certificate></X509Data></KeyInfo>";
  const std::string token_type =
      "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-x509-token-profile-1.0#X509v3";
  // Builds a KeyInfo that names its certificate through a security token reference to the given
  // URI, instead of carrying it.
  auto str = [&](const std::string& uri) {
    return "<KeyInfo><wsse:SecurityTokenReference><wsse:Reference URI=\"" + uri + "\" ValueType=\"" + token_type +
           "\"/></wsse:SecurityTokenReference></KeyInfo>";
  };
  // A token with wsu:Id "tok" that carries the signer's certificate. It is passed as "rest", so it
  // stands in the document ahead of the Signature, where "#tok" can find it.
  const std::string token = "<wsse:BinarySecurityToken wsu:Id=\"tok\" ValueType=\"" + token_type + "\">" + cert +
                            "</wsse:BinarySecurityToken>";
  struct Case {
    std::string document;
    std::string problem;  // the first reason given
    // Compared only when the result has references. Cases that fail on structure before any
    // reference is read keep the default.
    TElXMLReferenceStatus status = TElXMLReferenceStatus::Valid;  // of reference 1, when it has one
  } cases[] = {
      // Structure.
      {"<doc><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignatureValue/></Signature></doc>",
       "Malformed signature: no SignedInfo in Signature"},
      {Unsigned(c14n, rsa, "", x509), "Malformed signature: no Reference in SignedInfo"},
      {Unsigned(c14n, rsa, "<Reference URI=\"\"><DigestValue>AAAA</DigestValue></Reference>", x509),
       "Malformed signature: no DigestMethod in Reference"},
      {Unsigned(c14n, rsa, Reference("#a1"), x509 + "<Extra/>"), "Malformed signature: unexpected Extra in Signature"},
      {Unsigned(c14n, rsa, Reference("#a1") + "loose text", x509), "Malformed signature: text in SignedInfo"},
      {Unsigned(c14n, rsa, "<Reference URI=\"\"><DigestMethod/><DigestValue/></Reference>", x509),
       "Malformed signature: no Algorithm on DigestMethod"},
      {Unsigned(c14n, rsa, "<Reference URI=\"\"><DigestMethod Algorithm=\"x\"/><DigestValue>A*</DigestValue></Reference>", x509),
       "Malformed signature: DigestValue is not base64"},
      // References.
      {Unsigned(c14n, rsa, Reference("#missing"), x509), "no element with id \"missing\" in reference 1 (URI \"#missing\")",
       TElXMLReferenceStatus::Unresolved},
      {Unsigned(c14n, rsa, Reference("#dup"), x509), "id \"dup\" is not unique in reference 1 (URI \"#dup\")",
       TElXMLReferenceStatus::Unresolved},
      {Unsigned(c14n, rsa, "<Reference>" + Reference("").substr(18), x509),
       "no URI: the data is not in the document in reference 1 (URI \"\")", TElXMLReferenceStatus::Unsupported},
      {Unsigned(c14n, rsa, Reference("file:///etc/passwd"), x509),
       "URI outside the document is not fetched in reference 1 (URI \"file:///etc/passwd\")",
       TElXMLReferenceStatus::Unsupported},
      {Unsigned(c14n, rsa, Reference("#xpointer(//a)"), x509),
       "XPointer xpointer(//a) is not supported in reference 1 (URI \"#xpointer(//a)\")",
       TElXMLReferenceStatus::Unsupported},
      {Unsigned(c14n, rsa, Reference("#a1", "<Transforms><Transform Algorithm=\"urn:xslt\"/></Transforms>"), x509),
       "unsupported transform urn:xslt in reference 1 (URI \"#a1\")", TElXMLReferenceStatus::Unsupported},
      {Unsigned(c14n, rsa, Reference("#b1", "", "http://www.w3.org/2001/04/xmldsig-more#md5"), x509),
       "unsupported digest method http://www.w3.org/2001/04/xmldsig-more#md5 in reference 1 (URI \"#b1\")",
       TElXMLReferenceStatus::Unsupported},
      {Unsigned(c14n, rsa, Reference("#a1"), x509), "digest mismatch in reference 1 (URI \"#a1\")",
       TElXMLReferenceStatus::DigestMismatch},
      {Unsigned(c14n, rsa, Reference("#xpointer(id('b1'))"), x509),
       "digest mismatch in reference 1 (URI \"#xpointer(id('b1'))\")", TElXMLReferenceStatus::DigestMismatch},
      {Unsigned(c14n, rsa,
                Reference("#a1", "<Transforms><Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#base64\"/></Transforms>"),
                x509),
       "the base64 transform's input is not base64 in reference 1 (URI \"#a1\")", TElXMLReferenceStatus::Unsupported},
      // xml:id is an id too (its value read as an ID's), and shares the rule on duplicates.
      {Unsigned(c14n, rsa, Reference("#x1"), x509, "<x xml:id=\" x1 \"/>"), "digest mismatch in reference 1 (URI \"#x1\")",
       TElXMLReferenceStatus::DigestMismatch},
      {Unsigned(c14n, rsa, Reference("#a1"), x509, "<x xml:id=\"a1\"/>"), "id \"a1\" is not unique in reference 1 (URI \"#a1\")",
       TElXMLReferenceStatus::Unresolved},
  };
  // A fresh document for each case, so that no case sees another's parse.
  for (const Case& c : cases) {
    auto doc = Load(c.document);
    TElXMLSignatureResult result = TElXMLSignatureVerifier(*doc).VerifyAll().at(0);
    EXPECT_FALSE(result.valid) << c.document;
    ASSERT_FALSE(result.problems.empty()) << c.document;
    EXPECT_EQ(result.problems[0], c.problem) << c.document;
    if (!result.references.empty()) {
      EXPECT_EQ(result.references[0].status, c.status) << c.document;
    }
  }

  // The reasons that follow the references': algorithms, then keys, then the value.
  struct Later {
    // Each of these cases has the reference "#a1", whose digest never matches. So problems[0] is
    // that mismatch, and problems[1] is the reason under test.
    std::string document;
    std::string problem;
  } later[] = {
      {Unsigned("http://www.w3.org/2000/09/xmldsig#minimal", rsa, Reference("#a1"), x509),
       "unsupported canonicalization method http://www.w3.org/2000/09/xmldsig#minimal"},
      {Unsigned(c14n, "http://www.w3.org/2001/04/xmldsig-more#rsa-md5", Reference("#a1"), x509),
       "unsupported signature method http://www.w3.org/2001/04/xmldsig-more#rsa-md5"},
      {Unsigned(c14n, "http://www.w3.org/2000/09/xmldsig#hmac-sha1", Reference("#a1"), x509),
       "unsupported signature method http://www.w3.org/2000/09/xmldsig#hmac-sha1"},
      {Unsigned(c14n, rsa, Reference("#a1"), ""), "No KeyInfo and no certificate given"},
      {Unsigned(c14n, rsa, Reference("#a1"), "<KeyInfo><KeyName>k</KeyName></KeyInfo>"), "No certificate in KeyInfo"},
      {Unsigned(c14n, rsa, Reference("#a1"), "<KeyInfo><X509Data><X509Certificate>AAAA</X509Certificate></X509Data></KeyInfo>"),
       "Invalid certificate in X509Certificate"},
      {Unsigned(c14n, rsa, Reference("#a1"), str("#a1")), "Security token reference names no binary security token"},
      {Unsigned(c14n, rsa, Reference("#a1"), str("http://example/token")),
       "Security token reference to http://example/token is not supported"},
      {Unsigned(c14n, rsa, Reference("#a1"), str("#tok"), token), "signature value does not verify"},
      {Unsigned(c14n, rsa, Reference("#a1"), x509), "signature value does not verify"},
  };
  // Exactly two problems: once an algorithm or key reason is given, the signature value is not
  // reported as well.
  for (const Later& c : later) {
    auto doc = Load(c.document);
    TElXMLSignatureResult result = TElXMLSignatureVerifier(*doc).VerifyAll().at(0);
    // This also covers the token case: str("#a1") names an element that is not a binary security
    // token, while str("#tok") finds the key, and the value then fails.
    ASSERT_EQ(result.problems.size(), 2u) << c.document;
    EXPECT_EQ(result.problems[1], c.problem) << c.document;
  }
}

// The signature is valid in every case; only trust changes. A null time leaves the verifier its
// own default. The two fixed times fall after and before the chain's validity period.
TEST(SignatureVerifier, TrustApartFromValidity) {
  std::string text = Signed("<doc>x</doc>");
  TElX509Certificate persona = ReadPem(Fixture("persona.pem")).certificates.at(0);
  struct Case {
    const char* anchor;  // PEM fixture, or null for none
    std::optional<CivilTime> time;
    bool trusted;
    const char* reason;
  } cases[] = {
      {"ca.pem", std::nullopt, true, ""},
      {"ca.pem", CivilTime{2050, 6, 1, 0, 0, 0}, false, "certificate has expired"},
      {"ca.pem", CivilTime{2024, 6, 1, 0, 0, 0}, false, "certificate is not yet valid"},
      {"persona.pem", std::nullopt, false, "unable to get local issuer certificate"},
      {"signer-cert.pem", std::nullopt, true, ""},  // an anchor need not be a CA
      {nullptr, std::nullopt, false, "no trust anchors given"},
  };
  for (const Case& c : cases) {
    auto doc = Load(text);
    // The anchor set is rebuilt for each case and outlives the verifier in the same iteration. A
    // null anchor leaves it empty, which gives "no trust anchors given".
    TrustAnchors anchors;
    if (c.anchor) anchors.AddPemFile(FixturePath(c.anchor));
    TElXMLSignatureVerifier verifier(*doc);
    verifier.SetTrustAnchors(&anchors);
    verifier.SetValidationTime(c.time);
    TElXMLSignatureResult result = verifier.VerifyAll().at(0);
    EXPECT_TRUE(result.valid) << c.anchor;
    EXPECT_EQ(result.trust.trusted, c.trusted) << (c.anchor ? c.anchor : "none");
    EXPECT_EQ(result.trust.reason, c.reason) << (c.anchor ? c.anchor : "none");
  }
}

// RSA keys under the floor (2048 bits unless lowered, never under 1024): the
// signing key makes the signature invalid, a key of the chain makes the
// certificate untrusted.
TEST(SignatureVerifier, WeakKeys) {
  // A floor of 0 leaves the verifier's default. weak1024 with a floor of 1024 passes the key check
  // and goes on to the signature value. The 2048-bit signer under a 4096 floor shows that the
  // floor is not fixed at the default.
  const std::string c14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
  const std::string rsa = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
  struct Case {
    const char* certificate;
    int floor;  // 0: the default
    const char* problem;  // the reason after the reference's
  } cases[] = {
      {"weak512.pem", 0, "weak key (512 bits)"},
      {"weak1024.pem", 0, "weak key (1024 bits)"},
      {"weak512.pem", 1024, "weak key (512 bits)"},
      {"weak1024.pem", 1024, "signature value does not verify"},
      {"signer-cert.pem", 4096, "weak key (2048 bits)"},
  };
  for (const Case& c : cases) {
    std::string cert = EncodeBase64(ReadPem(Fixture(c.certificate)).certificates.at(0).DER());
    auto doc = Load(Unsigned(c14n, rsa, Reference("#a1"),
                             "<KeyInfo><X509Data><X509Certificate>" + cert + "</X509Certificate></X509Data></KeyInfo>"));
    TElXMLSignatureVerifier verifier(*doc);
    if (c.floor) verifier.SetMinRsaBits(c.floor);
    TElXMLSignatureResult result = verifier.VerifyAll().at(0);
    // Two problems: the "#a1" digest mismatch first, then either the key reason or, when the key
    // passes, the signature value.
    ASSERT_EQ(result.problems.size(), 2u) << c.certificate;
    EXPECT_EQ(result.problems[1], c.problem) << c.certificate << " " << c.floor;
  }

  // A 2048-bit signer under a CA with a 1024-bit key.
  std::string text = Signed("<doc>x</doc>", "weakca-leaf.p12");
  // This anchor set holds the weak CA. It is kept outside the loop so that both verifiers can
  // point at it.
  TrustAnchors anchors;
  anchors.AddPemFile(FixturePath("weakca.pem"));
  // Under the default floor the CA's 1024-bit key makes the chain untrusted, and the reason names
  // the CA's subject. Under a floor of 1024 it is trusted. The signature itself is valid in both
  // cases because the leaf key is 2048 bits.
  for (int floor : {0, 1024}) {
    auto doc = Load(text);
    TElXMLSignatureVerifier verifier(*doc);
    verifier.SetTrustAnchors(&anchors);
    if (floor) verifier.SetMinRsaBits(floor);
    TElXMLSignatureResult result = verifier.VerifyAll().at(0);
    EXPECT_TRUE(result.valid) << floor;
    EXPECT_EQ(result.trust.trusted, floor == 1024);
    EXPECT_EQ(result.trust.reason,
              floor ? "" : "weak key (1024 bits) in certificate \"CN=CA de 1024 bits, O=Autoridad Debil, C=UY\"");
  }

  auto doc = Load(text);
  // Setting a floor under 1024 throws straight away, before any verification. testing::Failure
  // gives the exception's class name and message.
  EXPECT_EQ(testing::Failure([&] { TElXMLSignatureVerifier(*doc).SetMinRsaBits(1023); }),
            "EElXMLSecurityError: The least RSA key size cannot be under 1024 bits (1023 given)");
}

// A certificate of the trusted chain signed with a broken hash is reported,
// and refused when strict; the anchor's own signature is not relied on.
TEST(SignatureVerifier, ChainCertificatesSignedWithBrokenHashes) {
  // Each PFX is signed once and verified twice. Without strict mode, a chain certificate signed
  // with SHA-1 or MD5 leaves the chain trusted and adds a warning. In strict mode the same text
  // becomes the trust reason, and no warning is listed.
  TrustAnchors anchors = TestCa();
  struct Case {
    const char* pfx;
    std::string warning;  // empty: none
  } cases[] = {
      {"sha1.p12", "certificate \"CN=Firmado con SHA-1, O=Firma SHA-1, C=UY\" signed with SHA-1"},
      {"md5.p12", "certificate \"CN=Firmado con MD5, O=Firma MD5, C=UY\" signed with MD5"},
      {"signer.p12", ""},
  };
  for (const Case& c : cases) {
    std::string text = Signed("<doc>x</doc>", c.pfx);
    for (bool strict : {false, true}) {
      auto doc = Load(text);
      TElXMLSignatureVerifier verifier(*doc);
      verifier.SetTrustAnchors(&anchors);
      verifier.SetStrict(strict);
      TElXMLSignatureResult result = verifier.VerifyAll().at(0);
      EXPECT_TRUE(result.valid) << c.pfx;
      // Only a strict run on a chain with a broken hash is refused. The signer.p12 chain has no
      // warning, so it stays trusted either way.
      bool refused = strict && !c.warning.empty();
      EXPECT_EQ(result.trust.trusted, !refused) << c.pfx << " " << strict;
      EXPECT_EQ(result.trust.reason, refused ? c.warning : "") << c.pfx << " " << strict;
      std::vector<std::string> warnings;
      if (!strict && !c.warning.empty()) warnings.push_back(c.warning);
      EXPECT_EQ(result.warnings, warnings) << c.pfx << " " << strict;
    }
  }
}

// Uses handmade results instead of real signatures. The document has two x:b elements: one
// directly under the root, and one wrapped in w.
TEST(ElementCoverage, FirstElementOfTheNameAndEveryOtherMustBeCovered) {
  auto doc = Load("<r><x:b xmlns:x=\"urn:x\">1</x:b><w><x:b xmlns:x=\"urn:x\">2</x:b></w><c/></r>");
  TElXMLDOMElement* root = doc->DocumentElement();
  auto* first = root->FirstChild()->As<TElXMLDOMElement>();
  auto* wrapper = first->NextSibling()->As<TElXMLDOMElement>();
  auto* second = wrapper->FirstChild()->As<TElXMLDOMElement>();
  // Makes one result whose only reference is Valid and covers "node". "valid" sets whether the
  // signature as a whole holds.
  auto covering = [](TElXMLDOMNode* node, bool valid = true) {
    TElXMLSignatureResult result;
    result.valid = valid;
    TElXMLReferenceResult reference;
    reference.status = TElXMLReferenceStatus::Valid;
    reference.covered = node;
    result.references.push_back(reference);
    return result;
  };
  // From the cases, "signature" is the index in "results" of the result that covers the first
  // element of the name in document order, and -1 when that element is not covered. In "both, by
  // two signatures" the first element's result is at index 1.
  struct Case {
    const char* name;
    std::vector<TElXMLSignatureResult> results;
    const char* qname;
    bool covered;
    int signature;
    const char* problem;
  } cases[] = {
      {"the whole document", {covering(doc.get())}, "x:b", true, 0, ""},
      {"both, by two signatures", {covering(second), covering(first)}, "x:b", true, 1, ""},
      {"only the wrapped one", {covering(wrapper)}, "x:b", false, -1, "not covered by a valid signature"},
      {"only the first", {covering(first)}, "x:b", false, 0,
       "another element of that name is not covered by a valid signature"},
      {"an invalid signature", {covering(doc.get(), false)}, "x:b", false, -1, "not covered by a valid signature"},
      {"no such element", {covering(doc.get())}, "{urn:y}b", false, -1, "no element of that name"},
  };
  for (const Case& c : cases) {
    TElXMLElementCoverage coverage = CheckElementCoverage(*doc, Utf8ToUtf16(c.qname), c.results);
    EXPECT_EQ(coverage.covered, c.covered) << c.name;
    EXPECT_EQ(coverage.signature, c.signature) << c.name;
    EXPECT_EQ(coverage.problem, c.problem) << c.name;
  }
}

// An element is named by its namespace and local name, however the document
// writes it: a forged element under another prefix, a default namespace or a
// prefixed sibling is the same element to an application, and must be covered
// as well. The element marked Id="signed" is the one a valid signature covers.
TEST(ElementCoverage, NamesMeanNamespaceAndLocalName) {
  // Each document marks with Id="signed" the one element a simulated valid signature covers. The
  // name given to CheckElementCoverage is then resolved to a namespace and local name across the
  // whole document.
  struct Case {
    const char* document;
    const char* name;
    bool covered;
    const char* problem;
  } cases[] = {
      // Forgeries next to a wrapped or moved signed Body.
      {"<e:Envelope xmlns:e=\"urn:soap\"><e:Header><w><e:Body Id=\"signed\"/></w></e:Header>"
       "<S:Body xmlns:S=\"urn:soap\">forged</S:Body></e:Envelope>",
       "e:Body", false, "another element of that name is not covered by a valid signature"},
      {"<e:Envelope xmlns:e=\"urn:soap\"><e:Header><w><e:Body Id=\"signed\"/></w></e:Header>"
       "<Body xmlns=\"urn:soap\">forged</Body></e:Envelope>",
       "e:Body", false, "another element of that name is not covered by a valid signature"},
      {"<e:Envelope xmlns:e=\"urn:soap\"><S:Body xmlns:S=\"urn:soap\">forged</S:Body><e:Body Id=\"signed\"/>"
       "</e:Envelope>",
       "e:Body", false, "not covered by a valid signature"},
      {"<Sobre xmlns=\"urn:d\"><w><Data Id=\"signed\"/></w><x:Data xmlns:x=\"urn:d\">forged</x:Data></Sobre>",
       "Data", false, "another element of that name is not covered by a valid signature"},
      {"<e:Envelope xmlns:e=\"urn:soap\"><e:Header><w><e:Body Id=\"signed\"/></w></e:Header>"
       "<S:Body xmlns:S=\"urn:soap\">forged</S:Body></e:Envelope>",
       "{urn:soap}Body", false, "another element of that name is not covered by a valid signature"},
      // The same local name in another namespace is another element.
      {"<e:Envelope xmlns:e=\"urn:soap\"><e:Body Id=\"signed\"/><o:Body xmlns:o=\"urn:other\"/></e:Envelope>",
       "e:Body", true, ""},
      {"<e:Envelope xmlns:e=\"urn:soap\"><e:Body Id=\"signed\"/><o:Body xmlns:o=\"urn:other\"/></e:Envelope>",
       "{urn:other}Body", false, "not covered by a valid signature"},
      {"<e:Envelope xmlns:e=\"urn:soap\"><e:Body Id=\"signed\"/></e:Envelope>", "{urn:soap}Body", true, ""},
      {"<e:Envelope xmlns:e=\"urn:soap\"><e:Body Id=\"signed\"/></e:Envelope>", "Body", false,
       "no element of that name"},
      {"<r><Data Id=\"signed\"/></r>", "{}Data", true, ""},
      // A prefix the name is not written with resolves by its declarations.
      {"<r xmlns:p=\"urn:a\"><q:Data xmlns:q=\"urn:a\" Id=\"signed\"/></r>", "p:Data", true, ""},
      {"<r><Data Id=\"signed\"/></r>", "z:Data", false, "the prefix z is bound nowhere in the document"},
      // One prefix bound to two namespaces: the name says nothing certain.
      {"<r><p:Data xmlns:p=\"urn:a\" Id=\"signed\"/><p:Data xmlns:p=\"urn:b\"/></r>", "p:Data", false,
       "p:Data stands for more than one name in the document ({urn:a}Data, {urn:b}Data)"},
      {"<r xmlns:p=\"urn:a\"><x xmlns:p=\"urn:b\"/><Data Id=\"signed\"/></r>", "p:Data", false,
       "p:Data stands for more than one name in the document ({urn:a}Data, {urn:b}Data)"},
  };
  for (const Case& c : cases) {
    auto doc = Load(c.document);
    TElXMLDOMElement* signedElement = nullptr;
    // Finds the element marked Id="signed". The first callback returns true on every node so the
    // walk goes on, and the second does nothing.
    TElXMLDOMTree::Walk(
        doc.get(),
        [&](TElXMLDOMNode* node) {
          auto* element = node->As<TElXMLDOMElement>();
          if (element && element->GetAttribute(u"Id") == u"signed") signedElement = element;
          return true;
        },
        [](TElXMLDOMNode*) {});
    ASSERT_TRUE(signedElement) << c.document;
    // One valid result with one Valid reference covering the marked element stands for a real
    // signature, so only name resolution is under test.
    std::vector<TElXMLSignatureResult> results(1);
    results[0].valid = true;
    results[0].references.resize(1);
    results[0].references[0].status = TElXMLReferenceStatus::Valid;
    results[0].references[0].covered = signedElement;
    TElXMLElementCoverage coverage = CheckElementCoverage(*doc, Utf8ToUtf16(c.name), results);
    EXPECT_EQ(coverage.covered, c.covered) << c.name << " in " << c.document;
    EXPECT_EQ(coverage.problem, c.problem) << c.name << " in " << c.document;
  }

  // Names that are none of the three forms are the caller's error.
  auto doc = Load("<r/>");
  // Each name is malformed in one way: empty, an empty prefix or local part, two colons, an
  // unclosed or empty brace form, a prefix after the braces, or a doubled brace.
  for (const char* name : {"", ":a", "a:", "a:b:c", "{urn:a", "{urn:a}", "{urn:a}p:b", "{urn:a}}b"}) {
    try {
      CheckElementCoverage(*doc, Utf8ToUtf16(name), {});
      // Reached only when CheckElementCoverage returns without throwing for a malformed name.
      ADD_FAILURE() << "no error for \"" << name << "\"";
    } catch (const EElXMLSecurityError& e) {
      EXPECT_EQ(e.Message(), "Invalid element name \"" + std::string(name) +
                                 "\": expected local, prefix:local or {namespace URI}local");
    }
  }
}

}  // namespace
}  // namespace quelvo
