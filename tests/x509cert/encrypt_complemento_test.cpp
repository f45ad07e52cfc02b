/*
 * Tests TX509Signer::Encrypt_Complemento and GetSignCertificateEnc. Encryption replaces the first
 * Compl_Fiscal_Data with an EncryptedData holding two CipherValue elements: the RSA-wrapped data
 * key, then the Triple-DES-CBC ciphertext with the IV in front. The openssl command line decrypts
 * the result independently of the code under test. Other tests cover where the recipient
 * certificate path comes from, the exact failure texts, that the input is left unchanged, and how
 * the signing certificate's text is found by element names.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>

#include "platform/base64.h"
#include "platform/unicode.h"
#include "tests/platform/test_files.h"
#include "tests/xmlsec/dom_test_util.h"
#include "x509cert/x509_signer.h"

namespace quelvo {
namespace {

using testing::Failure;
using testing::FixturePath;
using testing::RunCommand;

// Collects every CipherValue in document order, base64-decoded. A value that does not decode
// becomes an empty string.
std::vector<std::string> CipherValues(const std::string& xml) {
  static const std::regex cipher("<CipherValue>([^<]*)</CipherValue>");
  std::vector<std::string> values;
  for (std::sregex_iterator it(xml.begin(), xml.end(), cipher), end; it != end; ++it)
    values.push_back(DecodeBase64((*it)[1].str()).value_or(""));
  return values;
}

// Lowercase hex with two digits per byte, the form openssl's -K and -iv options take.
std::string Hex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  // The high nibble comes first, then the low one. For example, byte 0x3A gives "3a".
  for (unsigned char c : bytes) hex += {digits[c >> 4], digits[c & 15]};
  return hex;
}

// Decrypts the two cipher values with the openssl command line: the data key
// with the recipient's private key, then Triple-DES-CBC with the first 8
// bytes as the initialisation vector.
std::string DecryptWithOpenssl(const std::string& xml, const std::string& keyPem) {
  std::vector<std::string> values = CipherValues(xml);
  // Exactly two values are expected: the key, then the data. The data needs an 8-byte IV plus at
  // least one 8-byte block.
  if (values.size() != 2 || values[1].size() < 16) return "wrong cipher values";
  testing::ScratchDir dir;
  std::ofstream(dir / "key.bin", std::ios::binary) << values[0];
  // The ciphertext starts after the 8-byte IV.
  std::ofstream(dir / "data.bin", std::ios::binary) << values[1].substr(8);
  std::string key = RunCommand("openssl pkeyutl -decrypt -pkeyopt rsa_padding_mode:pkcs1 -inkey " + keyPem +
                               " -in " + dir / "key.bin");
  // A Triple-DES key is 24 bytes, three 8-byte DES keys. Any other size is reported instead of
  // being passed to openssl.
  if (key.size() != 24) return "data key of " + std::to_string(key.size()) + " bytes";
  return RunCommand("openssl enc -d -des-ede3-cbc -K " + Hex(key) + " -iv " + Hex(values[1].substr(0, 8)) +
                    " -in " + dir / "data.bin");
}

TEST(EncryptComplemento, EncryptsTheFirstComplementAndFlattensTheRest) {
  // The declaration names ISO-8859-1, but the text is ours: accented letters
  // stay what they are inside and outside the complement. Tabs and line
  // breaks go, except the tab of the attribute value, written as a reference.
  std::u16string doc =
      u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
      u"<CFE xmlns=\"http://cfe.dgi.gub.uy\">\n\t<Emisor a=\"x\ty\">Compañía  Ñandú\r\n</Emisor>\n"
      u"\t<Compl_Fiscal_Data><Nota>Señal\n\tdos</Nota></Compl_Fiscal_Data>\n"
      u"\t<Compl_Fiscal_Data>second</Compl_Fiscal_Data>\n</CFE>\n";
  TX509Signer signer;
  std::string out = Utf16ToUtf8(signer.Encrypt_Complemento(doc, FixturePath("signer-cert.pem")));
  // A second run on the same input, to show that encryption differs from run to run.
  std::string again = Utf16ToUtf8(signer.Encrypt_Complemento(doc, FixturePath("signer-cert.pem")));

  // The declaration is gone, the white space between elements is gone, and the double space inside
  // text stays.
  EXPECT_TRUE(out.starts_with("<CFE xmlns=\"http://cfe.dgi.gub.uy\"><Emisor a=\"x y\">Compañía  Ñandú</Emisor>"
                              "<EncryptedData Type=\"http://www.w3.org/2001/04/xmlenc#Element\"")) << out;
  // Only the first complement is encrypted. The second stays as plain text.
  EXPECT_TRUE(out.ends_with("</EncryptedData><Compl_Fiscal_Data>second</Compl_Fiscal_Data></CFE>")) << out;
  EXPECT_EQ(out.find_first_of("\t\r\n"), std::string::npos);
  // KeyInfo names the key with a fixed KeyName and carries no certificate.
  EXPECT_NE(out.find("<KeyInfo xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"
                     "<KeyName xmlns=\"http://cfe.dgi.gub.uy\">CERT_DGI_EFACTURA</KeyName></KeyInfo>"),
            std::string::npos);
  // The plaintext keeps the complement's own line break and tab, unlike the flattened text around
  // it.
  EXPECT_EQ(DecryptWithOpenssl(out, FixturePath("signer.key")),
            "<Compl_Fiscal_Data><Nota>Señal\n\tdos</Nota></Compl_Fiscal_Data>");
  std::vector<std::string> first = CipherValues(out), second = CipherValues(again);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_NE(first[0], second[0]);
  // Neither the wrapped key nor the ciphertext repeats for the same input.
  EXPECT_NE(first[1], second[1]);
}

TEST(EncryptComplemento, RecipientFileComesFromTheSettingOrTheConfigurationDirectory) {
  testing::ScratchDir dir;
  std::filesystem::copy_file(FixturePath("signer-cert.pem"), dir / "dgi.pem");
  Settings settings;
  settings.config_dir = dir.path();
  // With no dgi_cert setting, the path is dgi.pem in the configuration directory.
  EXPECT_EQ(TX509Signer::DgiCertificatePath(settings), dir / "dgi.pem");
  TX509Signer signer;
  EXPECT_EQ(CipherValues(Utf16ToUtf8(signer.Encrypt_Complemento(u"<r><Compl_Fiscal_Data/></r>",
                                                                 TX509Signer::DgiCertificatePath(settings))))
                .size(),
            2u);
  settings.dgi_cert = "/elsewhere/authority.pem";
  // The setting wins even though its file does not exist. The failure comes only when the file is
  // opened for encryption.
  EXPECT_EQ(TX509Signer::DgiCertificatePath(settings), "/elsewhere/authority.pem");
  EXPECT_EQ(Failure([&] {
              signer.Encrypt_Complemento(u"<r><Compl_Fiscal_Data/></r>", TX509Signer::DgiCertificatePath(settings));
            }),
            "EFOpenError: Cannot open file \"/elsewhere/authority.pem\". No such file or directory");
}

TEST(EncryptComplemento, FailuresPropagateWithTheirTexts) {
  testing::ScratchDir dir;
  // An EC certificate made at run time, for the key-transport case below.
  RunCommand("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=ec -days 1"
             " -keyout " + dir / "ec.key" + " -out " + dir / "ec.pem" + " 2>/dev/null");
  const std::string rsa = FixturePath("signer-cert.pem");
  struct Case {
    std::u16string doc;
    std::string pem, expected;
  };
  // An unprefixed Compl_Fiscal_Data with exact case is found under the root. Nested, prefixed and
  // lower-case ones all give "No XML node available". A private key file and an EC certificate
  // both fail as KEK data.
  const Case cases[] = {
      {u"<r><x><Compl_Fiscal_Data/></x></r>", rsa, "EElXMLEncryptionError: No XML node available."},
      {u"<c:r xmlns:c='urn:c'><c:Compl_Fiscal_Data/></c:r>", rsa, "EElXMLEncryptionError: No XML node available."},
      {u"<r><compl_fiscal_data/></r>", rsa, "EElXMLEncryptionError: No XML node available."},
      {u"<r><Compl_Fiscal_Data/></r>", dir / "missing.pem",
       "EFOpenError: Cannot open file \"" + dir / "missing.pem" + "\". No such file or directory"},
      {u"<r><Compl_Fiscal_Data/></r>", FixturePath("signer.key"),
       "EElXMLEncryptionError: Invalid Key Encryption Key (KEK) data."},
      {u"<r><Compl_Fiscal_Data/></r>", dir / "ec.pem", "EElXMLEncryptionError: Invalid Key Encryption Key (KEK) data."},
      {u"<r><Compl_Fiscal_Data></r>", rsa,
       "EXMLDOMSyntax: XML parse error at position 29 (0x1D): TElXMLDOMElement: closing tag name mismatch: "
       "[Compl_Fiscal_Data] vs [r]"},
  };
  TX509Signer signer;
  for (const Case& c : cases) {
    std::u16string input = c.doc;
    EXPECT_EQ(Failure([&] { signer.Encrypt_Complemento(input, c.pem); }), c.expected);
    // The caller's text is left unchanged even when encryption fails.
    EXPECT_EQ(input, c.doc);
  }
}

// The lookup follows Signature, KeyInfo, X509Data and X509Certificate by unprefixed names in any
// letter case, and the last match wins. It returns "" when a prefix, a comment in the text, an
// empty element or a skipped level gets in the way.
TEST(GetSignCertificateEnc, FollowsUnprefixedNamesToOneText) {
  struct Case {
    std::u16string doc, expected;
  };
  const Case cases[] = {
      {u"<r><Signature><KeyInfo><X509Data><X509Certificate>MIIB\r\nAAA=</X509Certificate></X509Data></KeyInfo></Signature></r>",
       u"MIIB\r\nAAA="},
      {u"<r><signature><keyinfo><x509data><x509certificate>old</x509certificate><X509CERTIFICATE>last</X509CERTIFICATE>"
       u"</x509data></keyinfo></signature></r>",
       u"last"},
      {u"<r xmlns:ds='urn:d'><ds:Signature><ds:KeyInfo><ds:X509Data><ds:X509Certificate>MIIB</ds:X509Certificate>"
       u"</ds:X509Data></ds:KeyInfo></ds:Signature></r>",
       u""},
      {u"<r><Signature><KeyInfo><X509Data><X509Certificate>MIIB<!-- c --></X509Certificate></X509Data></KeyInfo></Signature></r>",
       u""},
      {u"<r><Signature><KeyInfo><X509Data><X509Certificate/></X509Data></KeyInfo></Signature></r>", u""},
      {u"<r><Signature><KeyInfo><X509Certificate>MIIB</X509Certificate></KeyInfo></Signature></r>", u""},
  };
  TX509Signer signer;
  for (const Case& c : cases) {
    TXMLDocument xml;
    // White space is preserved, so the CRLF inside the certificate text reaches the result.
    xml.SetParseOptions(TXMLDocument::poPreserveWhiteSpace);
    xml.AddLine(c.doc);
    xml.SetActive(true);
    EXPECT_EQ(Utf16ToUtf8(signer.GetSignCertificateEnc(xml.DocumentElement())), Utf16ToUtf8(c.expected));
  }
}

}  // namespace
}  // namespace quelvo
