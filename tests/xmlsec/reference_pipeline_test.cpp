// The signer and the verifier digest through one pipeline: a signature made
// with each transform chain verifies once the document is written out and
// read again, and the pipeline's errors keep their texts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/crypto/cert_reader.h"
#include "platform/crypto/private_key.h"
#include "tests/platform/test_files.h"
#include "tests/xmlsec/dom_test_util.h"
#include "xmlsec/signature/algorithm_uris.h"
#include "xmlsec/signature/signer.h"
#include "xmlsec/transforms/reference_pipeline.h"
#include "xmlsec/verify/signature_verifier.h"
#include "xmlsec/writer/xml_document_text.h"

namespace quelvo {
namespace {

using testing::Failure;
using testing::Fixture;

// Comments and instructions inside and outside, inherited namespaces and
// xml:lang, and U+FEFF (which a byte codec does not write) in text and in
// an attribute value.
const std::string kDocument =
    "<?pi before?><!--c--><r xmlns='urn:r' xmlns:p='urn:p' xml:lang='es'><!--in-->"
    "<b Id='b' p:x='1' v='&#xFEFF;'>z&#xFEFF;w<p:c/><!--b--></b><?pi in?>\n</r>";

// One chain to sign: the reference's URI, whether the enveloped-signature transform comes first,
// and the canonicalisation methods applied after it in order.
struct Chain {
  const char* what;
  const char16_t* uri;  // "" the whole document, "#b" the element b
  bool enveloped;
  std::vector<TElXMLCanonicalizationMethod> methods;
};

// Signs kDocument with one reference through `chain`; the signature goes
// into the document element.
std::unique_ptr<TElXMLDOMDocument> Sign(const Chain& chain, const std::shared_ptr<TElX509Certificate>& cert) {
  auto doc = testing::Load(kDocument);
  TElXMLDOMElement* root = doc->DocumentElement();
  TElXMLDOMElement* b = nullptr;
  // Looks for b among root's direct children only; b stays null if it is absent, and only the '#b'
  // chains use it.
  for (TElXMLDOMNode* n = root->FirstChild(); n; n = n->NextSibling())
    if (n->NodeName() == u"b") b = n->As<TElXMLDOMElement>();
  auto reference = std::make_unique<TElXMLReference>();
  reference->SetDigestMethod(xdmSHA256);
  reference->SetURI(chain.uri);
  // *chain.uri is the first code unit: a non-empty URI targets element b, an empty one the
  // document element.
  reference->SetURINode(*chain.uri ? b : root);
  // The enveloped transform is added before the canonicalisation transforms, so they see the
  // document without its signature.
  if (chain.enveloped) reference->TransformChain().Add(std::make_unique<TElXMLEnvelopedSignatureTransform>());
  for (TElXMLCanonicalizationMethod method : chain.methods)
    reference->TransformChain().Add(std::make_unique<TElXMLC14NTransform>(method));
  TElXMLReferenceList references;
  references.Add(std::move(reference));
  TElXMLKeyInfoX509Data keyData;
  keyData.SetCertificate(cert);
  TElXMLKeyInfoX509DataParams params;
  params.Include(xkidX509Certificate);
  keyData.SetIncludeDataParams(params);
  TElXMLSigner signer;
  signer.SetSignatureMethod(xsmRSA_SHA256);
  signer.SetReferences(&references);
  signer.SetKeyData(&keyData);
  // Digests are computed before the signature value, and Save then places the Signature inside
  // root; this order is required.
  signer.UpdateReferencesDigest();
  signer.GenerateSignature();
  signer.Save(root);
  return doc;
}

TEST(ReferencePipeline, WhatTheSignerDigestsTheVerifierDigestsToo) {
  // Signing needs the certificate to carry its private key, so the test stops if the key does not
  // match.
  auto cert = std::make_shared<TElX509Certificate>(ReadPem(Fixture("signer-cert.pem")).certificates.at(0));
  ASSERT_TRUE(cert->AttachKeyIfMatching(PrivateKey::FromPem(Fixture("signer.key"))));
  // Five chains over the whole document with the enveloped transform and five over element b; the
  // last one chains exclusive and then inclusive canonicalisation.
  const Chain chains[] = {
      {"enveloped", u"", true, {}},
      {"enveloped, C14N", u"", true, {xcmCanon}},
      {"enveloped, C14N with comments", u"", true, {xcmCanonComment}},
      {"enveloped, exclusive", u"", true, {xcmExclCanon}},
      {"enveloped, C14N 1.1", u"", true, {xcmCanon_v1_1}},
      {"element, no transform", u"#b", false, {}},
      {"element, C14N", u"#b", false, {xcmCanon}},
      {"element, exclusive with comments", u"#b", false, {xcmExclCanonComment}},
      {"element, C14N 1.1", u"#b", false, {xcmCanon_v1_1}},
      {"element, exclusive then C14N", u"#b", false, {xcmExclCanon, xcmCanon}},
  };
  // The signed document as the tools and the service write it.
  const std::pair<const char*, std::function<std::string(TElXMLDOMDocument&)>> outputs[] = {
      {"canonical", [](TElXMLDOMDocument& d) { TMemoryStream s; d.SaveToStream(s, xcmCanon, u""); return s.TakeData(); }},
      {"plain", [](TElXMLDOMDocument& d) { TMemoryStream s; d.SaveToStream(s, xcmNone, u""); return s.TakeData(); }},
      {"lines", [](TElXMLDOMDocument& d) { return Utf16ToUtf8(DocumentLines(d, xcmCanon)); }},
  };
  // Each chain is signed once, and each signed document is written in all three forms, read back
  // and verified, giving thirty round trips.
  for (const Chain& chain : chains) {
    std::unique_ptr<TElXMLDOMDocument> signed_doc = Sign(chain, cert);
    for (const auto& [form, write] : outputs) {
      std::string bytes = write(*signed_doc);
      auto read = testing::Load(bytes);
      TElXMLSignatureVerifier verifier(*read);
      std::vector<TElXMLSignatureResult> results = verifier.VerifyAll();
      // Stops at the first count other than one, because results[0] is read below.
      ASSERT_EQ(results.size(), 1u) << chain.what << ", " << form;
      std::string problems;
      for (const std::string& p : results[0].problems) problems += p + "; ";
      // On failure, the problems and the written bytes show which form changed what was digested.
      EXPECT_TRUE(results[0].valid) << chain.what << ", " << form << ": " << problems << "\n" << bytes;
    }
  }
}

TEST(ReferencePipeline, ErrorsKeepTheirTexts) {
  // "bm90IHhtbA==" is the base64 of "not xml".
  auto doc = testing::Load("<r>bm90IHhtbA==</r>");
  // '*' is not base64 and feeds the base64 case.
  auto stars = testing::Load("<r>*</r>");
  // Applies the algorithms in order to doc, or to from when given, then digests; any step may
  // throw, and Failure reports it.
  auto digest = [&](std::vector<std::u16string> algorithms, TElXMLDOMDocument* from = nullptr) {
    TElXMLReferencePipeline pipeline({from ? from : doc.get(), false, nullptr}, nullptr);
    for (const std::u16string& algorithm : algorithms) pipeline.Apply(algorithm);
    pipeline.Digest(DigestAlgorithm::SHA256);
  };
  const std::u16string base64 = u"http://www.w3.org/2000/09/xmldsig#base64";
  struct Case {
    const char* what;
    std::function<void()> run;
    std::string failure;
  } cases[] = {
      {"an unknown transform", [&] { digest({u"urn:x"}); }, "EElXMLTransformError: unsupported transform urn:x"},
      {"minimal canonicalisation", [&] { digest({u"http://www.w3.org/2000/09/xmldsig#minimal"}); },
       "EElXMLTransformError: unsupported transform http://www.w3.org/2000/09/xmldsig#minimal"},
      {"base64 of no base64", [&] { digest({base64}, stars.get()); },
       "EElXMLTransformError: the base64 transform's input is not base64"},
      {"decoded octets seen as nodes", [&] { digest({base64, std::u16string(kEnvelopedSignatureUri)}); },
       "EElXMLTransformError: the transformed data is no XML document: "},
      {"a digest method outside the table",
       [&] {
         TElXMLReference reference;
         // A value outside the enum's named digest methods, reached through a cast.
         reference.SetDigestMethod(static_cast<TElXMLDigestMethod>(99));
         reference.SetURINode(doc->DocumentElement());
         reference.UpdateDigestValue();
       },
       "EElXMLSecurityError: Hash algorithm not supported"},
      {"a reference without data", [] { TElXMLReference().UpdateDigestValue(); },
       "EElXMLSecurityError: Reference requires a context"},
      {"a transform on bytes",
       [] {
         TElXMLReference reference;
         // The reference holds bytes rather than a node, so the enveloped transform has no node to
         // work on.
         reference.SetURIData("<r/>");
         reference.TransformChain().Add(std::make_unique<TElXMLEnvelopedSignatureTransform>());
         reference.UpdateDigestValue();
       },
       "EElXMLTransformError: Cann't apply Enveloped Signature transform to binary data. (not an XML node)"},
  };
  // Only the leading part is compared, so a failure with a text after it, as in the 'no XML
  // document: ' case, still matches.
  for (const Case& c : cases) {
    std::string failure = Failure(c.run);
    EXPECT_EQ(failure.substr(0, c.failure.size()), c.failure) << c.what;
  }
}

}  // namespace
}  // namespace quelvo
