// The signed answers stay byte for byte what an earlier build gave: the
// signing test documents and a few thousand generated ones go through both
// forms of SignXml (the component form as the signing action uses it, and
// the stream form), and a digest of the answers is compared with the one
// stored in tests/fixtures/answers/. Errors count as answers too.
//
// After a deliberate change of the answers, rewrite the fixture with
//   QUELVO_WRITE_ANSWERS=1 build/x509cert_tests --gtest_filter='SignedAnswers.*'
// and say in the commit which answers changed and why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>

#include "platform/charset.h"
#include "platform/crypto/digest.h"
#include "platform/unicode.h"
#include "tests/platform/test_files.h"
#include "tests/xmlsec/random_xml.h"
#include "x509cert/x509_signer.h"

namespace quelvo {
namespace {

using testing::FixturePath;
using testing::ReadFileBytes;

std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

class SignedAnswers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cert_.LoadFromPfx(Utf8ToUtf16(FixturePath("signer.p12")), u"quelvo-test"));
  }

  // The signing action's answer for an uploaded file: the bytes it would
  // send, in the ANSI code page, or the error it would show.
  std::string ComponentAnswer(const std::string& upload) {
    try {
      TX509Signer signer;
      signer.AssignX509Certificate(cert_, true, false);
      signer.SetAddX509Certificate(true);
      TXMLDocument xml;
      TMemoryStream buffer(upload);
      xml.LoadLinesFromStream(buffer);
      xml.SetParseOptions(0);
      xml.SetActive(true);
      return signer.SignXmlAnswer(xml, &SingleByteCharset::Ansi());
    } catch (const Exception& e) {
      return std::string("error: ") + e.ClassName() + ": " + e.Message();
    }
  }

  // The stream form of SignXml, in UTF-8.
  std::string StreamAnswer(const std::string& bytes) {
    try {
      TX509Signer signer;
      signer.AssignX509Certificate(cert_, true, false);
      TMemoryStream stream(bytes);
      return Utf16ToUtf8(signer.SignXml(stream));
    } catch (const Exception& e) {
      return std::string("error: ") + e.ClassName() + ": " + e.Message();
    }
  }

  std::string AnswersDigest(const std::string& document) {
    std::string both = ComponentAnswer(document);
    if (both.rfind("error: ", 0) == 0) ++errors_;
    both += '\0';
    both += StreamAnswer(document);
    return Hex(ComputeDigest(DigestAlgorithm::SHA256, both)).substr(0, 32);
  }

  // Compares `answers` (name, digest) with the fixture, or rewrites it.
  static void CheckAgainstFixture(const std::string& file, const std::map<std::string, std::string>& answers) {
    std::string path = std::string(QUELVO_SOURCE_DIR) + "/tests/fixtures/answers/" + file;
    if (std::getenv("QUELVO_WRITE_ANSWERS")) {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      for (const auto& [name, digest] : answers) out << name << ' ' << digest << '\n';
      return;
    }
    std::map<std::string, std::string> expected;
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::string name, digest;
    while (in >> name >> digest) expected[name] = digest;
    EXPECT_EQ(expected.size(), answers.size());
    int differences = 0;
    for (const auto& [n, d] : answers) {
      auto it = expected.find(n);
      if (it == expected.end() || it->second != d) {
        if (++differences <= 20) ADD_FAILURE() << "the answers for " << n << " changed";
      }
    }
    EXPECT_EQ(differences, 0);
  }

  TX509Certificate cert_;
  int errors_ = 0;  // documents the signing action refuses
};

// Where a character reference cannot stand (CDATA sections, instructions,
// entity values), characters outside ISO-8859-1 are signed as they came
// instead of as "?".
TEST_F(SignedAnswers, CharactersOutsideLatin1ReachTheSignatureAsTheyCame) {
  TX509Signer signer;
  signer.AssignX509Certificate(cert_, true, false);
  TXMLDocument xml;
  xml.AddLine(Utf8ToUtf16("<!DOCTYPE r [<!ENTITY e \"\u20AC\">]><r><![CDATA[\u201CHola\u201D \u0416]]>"
                          "<?pi \u0416?>&e;</r>"));
  xml.SetActive(true);
  std::string answer = Utf16ToUtf8(signer.SignXml(xml));
  EXPECT_NE(answer.find("<r>\u201CHola\u201D \u0416<?pi \u0416?>\u20AC<Signature"), std::string::npos) << answer;
}

TEST_F(SignedAnswers, SigningTestDocumentsAnswerAsBefore) {
  testing::ScratchDir dir;
  std::string source = std::string(QUELVO_SOURCE_DIR) + "/tests/signing/documents.sh";
  testing::RunCommand("bash -c 'source \"" + source + "\" && write_test_documents \"" + dir.path() + "\"'");
  std::map<std::string, std::string> answers;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    std::string bytes = ReadFileBytes(entry.path().string());
    answers[entry.path().filename().string()] = AnswersDigest(bytes);
    answers[entry.path().filename().string() + "+bom"] = AnswersDigest("\xEF\xBB\xBF" + bytes);
  }
  ASSERT_GE(answers.size(), 16u);
  CheckAgainstFixture("signing-documents.txt", answers);
}

TEST_F(SignedAnswers, GeneratedDocumentsAnswerAsBefore) {
  std::mt19937 rng(20261216);
  std::map<std::string, std::string> answers;
  for (int k = 0; k < 2500; ++k) {
    std::string bytes = testing::GenerateRandomXmlDocument(rng).bytes;
    // Half of them with a UTF-8 byte order mark, so that every character
    // reaches the signer as it was written.
    if (k % 2) bytes.insert(0, "\xEF\xBB\xBF");
    char name[16];
    std::snprintf(name, sizeof name, "%04d", k);
    answers[name] = AnswersDigest(bytes);
  }
  // Most of them are signed (the component refuses some declarations the
  // generator writes), so the comparison covers signed answers above all.
  EXPECT_LT(errors_, 2500 / 4);
  CheckAgainstFixture("generated-documents.txt", answers);
}

}  // namespace
}  // namespace quelvo
