/*
 * Tests TCFEEnvelopeSigner on submission envelopes built as text. Signing must add a TmstFirma
 * stamp and a Signature to each CFE, fill the cover's CantCFE and X509Certificate, and leave every
 * other byte as it was. The fixture loads the PKCS#12 signing certificate and fixes the signer's
 * clock, so every stamp has one known value. Helpers build the envelopes and turn an
 * EEnvelopeError into its message. The tests also cover error texts, thread count, re-encoding to
 * UTF-8, the per-CFE report with verification, and the chosen signature algorithm.
 */
#include <gtest/gtest.h>

#include <regex>

#include "platform/base64.h"
#include "platform/unicode.h"
#include "tests/platform/test_files.h"
#include "x509cert/cfe_envelope_signer.h"
#include "x509cert/cfe_envelope_verifier.h"

namespace quelvo {
namespace {

using testing::FixturePath;

// Its RUCEmisor equals the RUT of the signing certificate, so the RUT check passes. Its empty
// CantCFE is what the signer replaces with the real count.
constexpr char kCover[] =
    "<Caratula version=\"1.0\">\n    <RUCEmisor>210000000019</RUCEmisor>\n    <CantCFE/>\n  </Caratula>";

// The report's tipo, serie and nro are read from the IdDoc built here: TipoCFE 101, Serie A and
// the given Nro. The document-type element defaults to eTck.
std::string Cfe(const std::string& nro, const std::string& type = "eTck") {
  return "<CFE version=\"1.0\">\n    <" + type + ">\n      <Encabezado><IdDoc><TipoCFE>101</TipoCFE><Serie>A</Serie><Nro>" +
         nro + "</Nro></IdDoc></Encabezado>\n    </" + type + ">\n  </CFE>";
}

// Each child goes on its own line, indented two spaces. Signing has to keep this white space
// untouched, so the expected text can be built by inserting into the input.
std::string Envelope(const std::string& cover, const std::vector<std::string>& children) {
  std::string text = "<EnvioCFE xmlns=\"http://cfe.dgi.gub.uy\" version=\"1.0\">\n  " + cover;
  for (const std::string& child : children) text += "\n  " + child;
  return text + "\n</EnvioCFE>\n";
}

class EnvelopeSigning : public ::testing::Test {
 protected:
  void SetUp() override {
    // An ASSERT in SetUp stops the test, so no test body runs without a loaded certificate.
    ASSERT_TRUE(certificate_.LoadFromPfx(Utf8ToUtf16(FixturePath("signer.p12")), u"quelvo-test"));
    signer_ = std::make_unique<TCFEEnvelopeSigner>(certificate_);
    // With a fixed UTC clock, every TmstFirma has the same value, and the expected stamp text can
    // be written out in full.
    signer_->UtcClock = [] { return CivilTime{2020, 3, 5, 14, 7, 9}; };
  }
  TSignedEnvelope Sign(const std::string& envelope, TEnvelopeSignOptions options = {}) {
    return signer_->Sign(envelope, options);
  }
  // Returns the EEnvelopeError message, or "(signed)" when signing succeeds. An unexpected success
  // then shows as a mismatched message. Other exception types are not caught.
  std::string SignError(const std::string& envelope, TEnvelopeSignOptions options = {}) {
    try {
      Sign(envelope, options);
    } catch (const EEnvelopeError& e) {
      return e.Message();
    }
    return "(signed)";
  }
  // The signed text less the Signature elements.
  static std::string WithoutSignatures(const std::string& text) {
    // The match is non-greedy, so each Signature is cut on its own. Under std::regex's default
    // grammar "." does not match a line break, so only signatures written on one line are removed.
    return std::regex_replace(text, std::regex("<Signature xmlns=.*?</Signature>"), "");
  }

  TX509Certificate certificate_;
  std::unique_ptr<TCFEEnvelopeSigner> signer_;
};

TEST_F(EnvelopeSigning, AddsStampsSignaturesAndCoverAndChangesNothingElse) {
  std::string in = Envelope(kCover, {Cfe("1"), "<!-- a\r\n comment -->",
                                     "<CFE_Adenda>" + Cfe("2", "eFact") + "<Adenda>x</Adenda></CFE_Adenda>"});
  TSignedEnvelope signed_ = Sign(in);
  std::string out = signed_.Text();
  std::string certificate = EncodeBase64(certificate_.cert->DER());
  std::string expected = in;
  auto insertAfter = [&](const std::string& anchor, const std::string& text, std::size_t from = 0) {
    std::size_t at = expected.find(anchor, from);
    ASSERT_NE(at, std::string::npos) << anchor;
    expected.insert(at + anchor.size(), text);
  };
  // The count is 2 because the comment is no CFE and a CFE_Adenda counts as one. The number 10 is
  // the length of "<CantCFE/>".
  expected.replace(expected.find("<CantCFE/>"), 10, "<CantCFE>2</CantCFE>");
  // The certificate is the base64 of the signer's DER and goes directly after the filled CantCFE.
  insertAfter("<CantCFE>2</CantCFE>", "<X509Certificate>" + certificate + "</X509Certificate>");
  // The stamp becomes the first child of the document-type element, both in a plain CFE and in one
  // wrapped in CFE_Adenda.
  insertAfter("<eTck>", "<TmstFirma>2020-03-05T14:07:09Z</TmstFirma>");
  insertAfter("<eFact>", "<TmstFirma>2020-03-05T14:07:09Z</TmstFirma>");
  // Once the signatures are removed, the output equals the input plus these insertions. This shows
  // that the comment with its CRLF and all the indentation survive.
  EXPECT_EQ(WithoutSignatures(out), expected);
  // Each signature is the last element of its CFE, before the white space.
  EXPECT_NE(out.find("</eTck><Signature xmlns="), std::string::npos);
  // The signature is placed before the white space that precedes </CFE>, not after it.
  EXPECT_NE(out.find("</Signature>\n  </CFE>"), std::string::npos);
}

TEST_F(EnvelopeSigning, ErrorsNameThePartAtFault) {
  // The CA fixture in base64 is a certificate that differs from the signing one, for the cover's
  // X509Certificate check.
  const std::string other = EncodeBase64(testing::Fixture("ca.pem"));
  struct Case {
    const char* name;
    std::string envelope;
    std::string message;
    bool allowOtherRut = false;
  };
  // Messages are compared by prefix, so the parse-error cases fix only the signer's own lead-in
  // and not the parser's text.
  const Case cases[] = {
      {"a single CFE", Cfe("1"), "The document is no submission envelope: the first element in CFE is not a Caratula"},
      {"no CFE", Envelope(kCover, {}), "The envelope holds no CFE"},
      {"document type", "<!DOCTYPE EnvioCFE>" + Envelope(kCover, {Cfe("1")}),
       "An envelope with a document type declaration is not signed: each CFE is checked on its own, without it"},
      {"not UTF-8", Envelope("<Caratula>Jos\xE9</Caratula>", {Cfe("1")}), "The envelope is not UTF-8 text"},
      {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-unknown\"?>" + Envelope(kCover, {Cfe("1")}),
       "The envelope cannot be read: System does not support the specified encoding."},
      {"root not closed", "<EnvioCFE><Caratula/><CFE/>", "The envelope: the document element is not closed (line 1)"},
      {"other RUT", Envelope("<Caratula><RUCEmisor>215521750017</RUCEmisor></Caratula>", {Cfe("1")}),
       "Caratula: RUCEmisor 215521750017 is not the RUT of the signing certificate (210000000019)"},
      {"no RUCEmisor", Envelope("<Caratula><CantCFE>1</CantCFE></Caratula>", {Cfe("1")}),
       "Caratula: there is no RUCEmisor to compare with the RUT of the signing certificate (210000000019)"},
      {"count differs", Envelope("<Caratula><RUCEmisor>210000000019</RUCEmisor><CantCFE>2</CantCFE></Caratula>", {Cfe("1")}),
       "Caratula: CantCFE is 2, but the envelope holds 1 CFE"},
      {"another certificate",
       Envelope("<Caratula><X509Certificate>" + other + "</X509Certificate></Caratula>", {Cfe("1")}),
       "Caratula: X509Certificate holds another certificate than the signing one", true},
      {"empty cover", Envelope("<Caratula/>", {Cfe("1")}), "Caratula: the cover is empty", true},
      {"cover does not parse", Envelope("<Caratula><RUCEmisor></Caratula>", {Cfe("1")}), "The envelope: ", true},
      {"CFE does not parse", Envelope(kCover, {Cfe("1"), "<CFE>\n<eTck></CFE>"}), "CFE 2: ", true},
      {"no document-type element", Envelope(kCover, {"<CFE><!-- <Serie>A</Serie> --></CFE>"}),
       "CFE 1: the CFE has no document-type element (eTck, eFact, ...) to stamp"},
      {"empty document-type element", Envelope(kCover, {Cfe("1"), "<CFE><eTck/><Serie>B</Serie><Nro>9</Nro></CFE>"}),
       "CFE 2 (Serie B, Nro 9): the document-type element eTck is empty"},
      {"CFE_Adenda without CFE", Envelope(kCover, {"<CFE_Adenda><Adenda/></CFE_Adenda>"}),
       "CFE 1: the CFE_Adenda holds no CFE"},
  };
  for (const Case& c : cases) {
    TEnvelopeSignOptions options;
    // The cases with no RUCEmisor set this, so that the check they aim at is reached. Without it,
    // "no RUCEmisor" would fail first.
    options.allowOtherRut = c.allowOtherRut;
    std::string message = SignError(c.envelope, options);
    EXPECT_EQ(message.substr(0, c.message.size()), c.message) << c.name << ": " << message;
  }
  // A parse error gives the envelope's line.
  EXPECT_NE(SignError(Envelope(kCover, {Cfe("1"), "<CFE>\n<eTck></CFE>"})).find("(line 12)"), std::string::npos)
      << SignError(Envelope(kCover, {Cfe("1"), "<CFE>\n<eTck></CFE>"}));
}

TEST_F(EnvelopeSigning, ThreadsChangeNothingOfTheResult) {
  std::vector<std::string> cfe;
  // Odd numbers give eTck and even numbers give eFact, so both element names are signed in one
  // run.
  for (int i = 1; i <= 40; ++i) cfe.push_back(Cfe(std::to_string(i), i % 2 ? "eTck" : "eFact"));
  std::string in = Envelope(kCover, cfe);
  TEnvelopeSignOptions one, many;
  one.threads = 1;
  many.threads = 4;
  TSignedEnvelope a = Sign(in, one), b = Sign(in, many);
  // Four threads must give the same bytes as one thread.
  EXPECT_EQ(a.Text(), b.Text());
  ASSERT_EQ(b.Report().size(), 40u);
  for (int i = 0; i < 40; ++i) {
    // The report follows document order with 1-based indexes, even when the CFE are signed in
    // parallel.
    EXPECT_EQ(b.Report()[i].index, i + 1);
    EXPECT_EQ(b.Report()[i].nro, std::to_string(i + 1));
  }
}

// The two non-ASCII bytes are single Latin-1 characters. In the output they must come back as
// their two-byte UTF-8 forms, and the declaration must be rewritten to UTF-8.
TEST_F(EnvelopeSigning, DeclaredLatin1AndUtf16ComeBackAsUtf8) {
  std::string in = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" +
                   Envelope(kCover, {"<CFE><eTck><Emisor>Compa\xF1\xED" "a</Emisor></eTck></CFE>"});
  std::string out = Sign(in).Text();
  EXPECT_TRUE(out.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")) << out;
  EXPECT_NE(out.find("<Emisor>Compa\xC3\xB1\xC3\xAD" "a</Emisor>"), std::string::npos);

  // A byte order mark followed by a declaration of UTF-16.
  std::u16string wide = u"\uFEFF" + Utf8ToUtf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + Envelope(kCover, {Cfe("1")}));
  std::string littleEndian;
  for (char16_t c : wide) {
    // The low byte is written before the high byte, which gives UTF-16 little-endian.
    littleEndian.push_back(static_cast<char>(c & 0xFF));
    littleEndian.push_back(static_cast<char>(c >> 8));
  }
  // The output starts with the declaration, so the byte order mark is dropped. No line break is
  // added, because the input had none after its declaration.
  EXPECT_TRUE(Sign(littleEndian).Text().starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?><EnvioCFE"));
}

TEST_F(EnvelopeSigning, ReportAndPerCfeVerification) {
  std::string in = Envelope(kCover, {Cfe("1"), Cfe("2", "eFact"), Cfe("3")});
  TSignedEnvelope signed_ = Sign(in);
  const TCFEReportEntry& second = signed_.Report()[1];
  EXPECT_EQ(second.tipo, "101");
  EXPECT_EQ(second.serie, "A");
  // 28 characters is the base64 of a 20-byte digest: 7 groups of 4 characters, the last one
  // padded.
  EXPECT_EQ(second.digestValue.size(), 28u);
  // The security code is the first six characters of the digest value.
  EXPECT_EQ(second.securityCode, second.digestValue.substr(0, 6));
  EXPECT_FALSE(second.alreadySigned);
  // The JSON uses snake_case keys and gives already_signed as a bare boolean.
  std::string json = CFEReportJson(signed_.Report());
  EXPECT_NE(json.find("{\"index\": 2, \"tipo\": \"101\", \"serie\": \"A\", \"nro\": \"2\", \"digest_value\": \"" +
                      second.digestValue + "\", \"security_code\": \"" + second.securityCode +
                      "\", \"already_signed\": false}"),
            std::string::npos)
      << json;

  TEnvelopeVerifyOptions options;
  TElX509Certificate certificate = *certificate_.cert;
  // The options hold a pointer to this local copy, so the copy has to outlive the verify calls
  // below.
  options.certificate = &certificate;
  std::string out = signed_.Text();
  for (const TCFEVerification& v : VerifyEnvelopeCFE(out, options)) EXPECT_TRUE(v.valid) << DescribeVerification(v);

  // The text of the second CFE changed after signing, and a CFE without signature.
  std::string changed = out;
  // The first "<Nro>2</Nro>" belongs to the second CFE, because the first CFE has Nro 1. Changing
  // it after signing breaks that CFE's digest.
  changed.replace(changed.find("<Nro>2</Nro>"), 12, "<Nro>7</Nro>");
  // A replace of length zero inserts an unsigned CFE just before the root's end tag.
  changed.replace(changed.rfind("</EnvioCFE>"), 0, Cfe("4") + "\n");
  std::vector<TCFEVerification> results = VerifyEnvelopeCFE(changed, options);
  ASSERT_EQ(results.size(), 4u);
  EXPECT_TRUE(results[0].valid);
  EXPECT_FALSE(results[1].valid);
  // The description takes Serie and Nro from the changed text, so it shows Nro 7.
  EXPECT_TRUE(DescribeVerification(results[1]).starts_with("CFE 2 (Serie A, Nro 7): invalid: ")) << DescribeVerification(results[1]);
  EXPECT_TRUE(results[2].valid);
  EXPECT_EQ(DescribeVerification(results[3]), "CFE 4 (Serie A, Nro 4): invalid: no signature");

  // Signed again: the signed CFE are kept and reported so.
  TSignedEnvelope again = Sign(std::regex_replace(changed, std::regex("<CantCFE>3</CantCFE>"), "<CantCFE/>"));
  EXPECT_TRUE(again.Report()[0].alreadySigned);
  // An already signed CFE is kept as it was, so its digest matches the first signing.
  EXPECT_EQ(again.Report()[0].digestValue, signed_.Report()[0].digestValue);
  EXPECT_FALSE(again.Report()[3].alreadySigned);
}

TEST_F(EnvelopeSigning, TheSignersAlgorithmSignsEveryCfe) {
  // The algorithm set on the signer's options applies to every CFE in the envelope.
  signer_->Options().SetAlgorithm({xsmRSA_SHA512, xdmSHA512});
  TSignedEnvelope signed_ = Sign(Envelope(kCover, {Cfe("1"), Cfe("2", "eFact")}));
  std::string out = signed_.Text();
  for (const char* method : {"xmldsig-more#rsa-sha512\"", "xmlenc#sha512\""}) {
    std::size_t first = out.find(method);
    // Each method must occur at least twice, once for each of the two CFE.
    EXPECT_TRUE(first != std::string::npos && out.find(method, first + 1) != std::string::npos) << method;
  }
  EXPECT_EQ(out.find("#sha1\""), std::string::npos);
  // The 88 characters of a SHA-512 digest stay on one line.
  EXPECT_EQ(signed_.Report()[1].digestValue.size(), 88u);
  EXPECT_NE(out.find("<DigestValue>" + signed_.Report()[1].digestValue + "</DigestValue>"), std::string::npos);

  TEnvelopeVerifyOptions options;
  TElX509Certificate certificate = *certificate_.cert;
  options.certificate = &certificate;
  for (const TCFEVerification& v : VerifyEnvelopeCFE(out, options)) EXPECT_TRUE(v.valid) << DescribeVerification(v);
}

}  // namespace
}  // namespace quelvo
