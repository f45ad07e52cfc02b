/*
 * Tests an encryptor that takes a generated triple-DES data key and wraps it with RSA for a
 * certificate recipient. Encrypt builds an encrypted-data model for one element, and Save turns
 * that model into an element for the given document that the caller must place. The random cipher
 * values are decoded and replaced by a placeholder so that the rest of the XML can be compared
 * exactly. Changes made to the model through EncryptedData show up in later Save output. Each
 * failure raises EElXMLEncryptionError with its own message and leaves the document as it was.
 */
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "platform/base64.h"
#include "platform/crypto/cert_reader.h"
#include "tests/platform/test_files.h"
#include "tests/xmlsec/dom_test_util.h"
#include "xmlsec/encryption/encryptor.h"
#include "xmlsec/encryption/key_info_symmetric_data.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

using testing::Failure;
using testing::Fixture;
using testing::Load;

// Returns the first certificate in the PEM text, or null when the text holds none, so a caller can
// assert on it.
std::shared_ptr<TElX509Certificate> PemCertificate(const std::string& pem) {
  PemContents contents = ReadPem(pem);
  return contents.certificates.empty() ? nullptr
                                       : std::make_shared<TElX509Certificate>(contents.certificates.front());
}

// An encryptor with the settings the complement encryption uses, a fresh
// data key and the RSA test certificate as recipient.
struct Parties {
  TElXMLEncryptor encryptor;
  TElXMLKeyInfoSymmetricData key;
  TElXMLKeyInfoX509Data recipient;

  Parties() {
    encryptor.SetEncryptKey(true);
    encryptor.SetKeyName(u"CERT_DGI_EFACTURA");
    // Sizes are in bits: 192 bits is the 24-byte triple-DES key, and 64 bits is an 8-byte IV, one
    // block, which the first test compares against the first 8 bytes of the data cipher value.
    key.Key().Generate(192);
    key.Key().GenerateIV(64);
    encryptor.SetKeyData(&key);
    recipient.SetCertificate(PemCertificate(Fixture("signer-cert.pem")));
    encryptor.SetKeyEncryptionKeyData(&recipient);
  }
};

// Appends each CipherValue's decoded bytes to `values` in document order, or "not base64" when
// decoding fails, and returns the XML with every such value replaced by "#".
std::string CipherValues(const std::string& xml, std::vector<std::string>& values) {
  static const std::regex cipher("<CipherValue>([^<]*)</CipherValue>");
  for (std::sregex_iterator it(xml.begin(), xml.end(), cipher), end; it != end; ++it)
    values.push_back(DecodeBase64((*it)[1].str()).value_or("not base64"));
  return std::regex_replace(xml, cipher, "<CipherValue>#</CipherValue>");
}

TEST(Encryptor, DefaultPrefixesTreeAndCipherValues) {
  Parties s;
  auto doc = Load("<r><a>b</a></r>");  // the element's outer XML is 8 bytes: a whole padding block
  TElXMLDOMNode* element = doc->DocumentElement()->FirstChild();
  s.encryptor.Encrypt(element);
  TElXMLDOMElement* encrypted = s.encryptor.Save(doc.get());
  ASSERT_EQ(encrypted->ParentNode(), nullptr);  // not placed by Save
  // Save leaves placement to the caller, so the encrypted element is swapped in for the original
  // here.
  doc->DocumentElement()->ReplaceChild(encrypted, element);

  std::vector<std::string> values;
  std::string xml = CipherValues(Utf16ToUtf8(doc->DocumentElement()->OuterXML()), values);
  EXPECT_EQ(xml,
            "<r><EncryptedData Type=\"http://www.w3.org/2001/04/xmlenc#Element\""
            " xmlns=\"http://www.w3.org/2001/04/xmlenc#\" xmlns:xenc=\"http://www.w3.org/2001/04/xmlenc#\""
            " xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\">"
            "<EncryptionMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#tripledes-cbc\"/>"
            "<ds:KeyInfo><EncryptedKey>"
            "<EncryptionMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#rsa-1_5\"/>"
            "<ds:KeyInfo><ds:X509Data/></ds:KeyInfo>"  // the key name does not survive the key data
            "<CipherData><CipherValue>#</CipherValue></CipherData></EncryptedKey></ds:KeyInfo>"
            "<CipherData><CipherValue>#</CipherValue></CipherData></EncryptedData></r>");
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].size(), 256u);  // the 2048-bit modulus
  EXPECT_EQ(values[1].size(), 24u);   // IV and two blocks
  // The IV is written in front of the ciphertext, so the key's IV must come back unchanged as the
  // leading bytes.
  EXPECT_EQ(values[1].substr(0, 8), s.key.Key().IV());
}

// Clearing both prefixes makes the writer use unprefixed names with default namespace
// declarations; Recipient becomes an attribute and CarriedKeyName is escaped as text.
TEST(Encryptor, ResultModelChangesReachTheTreeAndSaveCanRepeat) {
  Parties s;
  auto doc = Load("<r><a>text</a></r>");
  s.encryptor.Encrypt(doc->DocumentElement()->FirstChild());
  TElXMLEncryptedData& model = *s.encryptor.EncryptedData();
  model.EncryptionPrefix.clear();
  model.SignaturePrefix.clear();
  model.EncryptedKey().Recipient = u"name:X";
  model.EncryptedKey().CarriedKeyName = u"a<b&c";
  std::vector<std::string> values;
  std::string first = CipherValues(Utf16ToUtf8(s.encryptor.Save(doc.get())->OuterXML()), values);
  // No declarations from prefixes: only those the writer adds for the names.
  EXPECT_TRUE(first.starts_with("<EncryptedData Type=\"http://www.w3.org/2001/04/xmlenc#Element\""
                                " xmlns=\"http://www.w3.org/2001/04/xmlenc#\"><EncryptionMethod")) << first;
  EXPECT_NE(first.find("<EncryptedKey Recipient=\"name:X\" xmlns=\"http://www.w3.org/2001/04/xmlenc#\">"),
            std::string::npos) << first;
  EXPECT_NE(first.find("</CipherData><CarriedKeyName>a&lt;b&amp;c</CarriedKeyName></EncryptedKey>"),
            std::string::npos);
  std::string second = CipherValues(Utf16ToUtf8(s.encryptor.Save(doc.get())->OuterXML()), values);
  EXPECT_EQ(first, second);
  // In document order, the wrapped key comes before the data cipher value, so values[0] and
  // values[2] are the wrapped keys from the two saves; RSA v1.5 wrapping is randomised, so equal
  // bytes show that Save writes out the model rather than encrypting again.
  EXPECT_EQ(values[0], values[2]);
}

TEST(Encryptor, FailuresNameTheirCause) {
  testing::ScratchDir dir;
  // An EC certificate made on the spot, used to show that a recipient key unable to wrap the key
  // with RSA is refused.
  testing::RunCommand("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=ec -days 1"
             " -keyout " + dir / "ec.key" + " -out " + dir / "ec.pem" + " 2>/dev/null");
  auto ec = PemCertificate(testing::ReadFileBytes(dir / "ec.pem"));
  ASSERT_TRUE(ec);

  struct Case {
    const char* expected;
    std::function<void(Parties&, TElXMLDOMDocument&)> act;
  };
  // The first child of the root is the element <a>; its last child is the text "tail", which the
  // second case uses as a non-element node.
  auto element = [](TElXMLDOMDocument& d) { return d.DocumentElement()->FirstChild(); };
  // Invalid key data covers both a recipient passed as the data key and a 128-bit key, which is
  // too short for triple-DES; an invalid KEK covers no certificate, the EC certificate and a
  // symmetric key passed as the KEK.
  const Case cases[] = {
      {"No XML node available.", [](Parties& s, TElXMLDOMDocument&) { s.encryptor.Encrypt(nullptr); }},
      {"No XML element available.",
       [](Parties& s, TElXMLDOMDocument& d) { s.encryptor.Encrypt(d.DocumentElement()->LastChild()); }},
      {"No key data available.",
       [&](Parties& s, TElXMLDOMDocument& d) { s.encryptor.SetKeyData(nullptr); s.encryptor.Encrypt(element(d)); }},
      {"Invalid key data.",
       [&](Parties& s, TElXMLDOMDocument& d) { s.encryptor.SetKeyData(&s.recipient); s.encryptor.Encrypt(element(d)); }},
      {"Invalid key data.",
       [&](Parties& s, TElXMLDOMDocument& d) { s.key.Key().Generate(128); s.encryptor.Encrypt(element(d)); }},
      {"No Key Encryption Key (KEK) data available.",
       [&](Parties& s, TElXMLDOMDocument& d) { s.encryptor.SetKeyEncryptionKeyData(nullptr); s.encryptor.Encrypt(element(d)); }},
      {"Invalid Key Encryption Key (KEK) data.",
       [&](Parties& s, TElXMLDOMDocument& d) { s.recipient.SetCertificate(nullptr); s.encryptor.Encrypt(element(d)); }},
      {"Invalid Key Encryption Key (KEK) data.",
       [&](Parties& s, TElXMLDOMDocument& d) { s.recipient.SetCertificate(ec); s.encryptor.Encrypt(element(d)); }},
      {"Invalid Key Encryption Key (KEK) data.",
       [&](Parties& s, TElXMLDOMDocument& d) { s.encryptor.SetKeyEncryptionKeyData(&s.key); s.encryptor.Encrypt(element(d)); }},
      {"EncryptedData not loaded", [](Parties& s, TElXMLDOMDocument& d) { s.encryptor.Save(&d); }},
      {"EncryptedData not loaded",  // a failed Encrypt leaves no model from before
       [&](Parties& s, TElXMLDOMDocument& d) {
         // The first Encrypt succeeds; the second fails and its error is swallowed, so the
         // following Save proves that the failure discarded the earlier model.
         s.encryptor.Encrypt(element(d));
         s.encryptor.SetKeyData(nullptr);
         try { s.encryptor.Encrypt(element(d)); } catch (const EElXMLError&) {}
         s.encryptor.Save(&d);
       }},
      {"No XML document available.",
       [&](Parties& s, TElXMLDOMDocument& d) { s.encryptor.Encrypt(element(d)); s.encryptor.Save(nullptr); }},
  };
  for (const Case& c : cases) {
    // Each case gets fresh parties and a fresh document, so no settings changed by one case carry
    // over to the next.
    Parties s;
    auto doc = Load("<r><a>b</a>tail</r>");
    std::string before = Utf16ToUtf8(doc->DocumentElement()->OuterXML());
    // Failure prefixes the message with the exception's class name, so this also checks that the
    // error type is the encryption error.
    EXPECT_EQ(Failure([&] { c.act(s, *doc); }), std::string("EElXMLEncryptionError: ") + c.expected);
    // Encrypt never alters the tree, even when it succeeds, so the document must match its text
    // from before the case ran.
    EXPECT_EQ(Utf16ToUtf8(doc->DocumentElement()->OuterXML()), before) << c.expected;
  }
}

}  // namespace
}  // namespace quelvo
