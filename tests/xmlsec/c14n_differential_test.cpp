// Canonical forms of random documents checked against independent
// implementations: libxml2 (the library behind xmllint, driven by a small
// helper so that hundreds of documents take one process; a sample is checked
// against the xmllint command itself) and the JDK's canonicalizers.
//
// Known differences, kept out of the generated documents on purpose:
// - libxml2 writes namespace declaration values without escaping "&", "<"
//   or '"'; generated namespace URIs hold none of them.
// - Attributes are ordered by UTF-16 code units, the others use code
//   points; names and URIs stay below U+D800, where both agree.
// - The JDK's inclusive subtree canonicalisation takes an inherited
//   xml:lang, xml:space or xml:base from the farthest ancestor instead of
//   the nearest, so inclusive subtrees are judged by libxml2 alone (as the
//   document subset of the element); exclusive ones, which inherit no xml:
//   attributes, by both.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "platform/unicode.h"
#include "tests/xmlsec/random_xml.h"
#include "xmlsec/dom/xml_dom.h"

namespace quelvo {
namespace {

namespace fs = std::filesystem;
using testing::RandomXmlDocument;

constexpr int kDocuments = 300;
constexpr unsigned kSeed = 20261216;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool Available(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// What follows the byte order mark and the declaration line.
std::string Body(std::string bytes) {
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  if (bytes.rfind("<?xml ", 0) == 0) bytes.erase(0, bytes.find("?>\n") + 3);
  return bytes;
}

std::string Save(TElXMLDOMDocument& document, TElXMLCanonicalizationMethod method) {
  TMemoryStream out;
  document.SaveToStream(out, method, u"");
  return Body(out.TakeData());
}

class CanonicalDifferential : public ::testing::Test {
 protected:
  // Each test writes into a folder of its own: ctest runs them at once.
  static void SetUpTestSuite() {
    std::mt19937 rng(kSeed);
    documents_.clear();
    for (int i = 0; i < kDocuments; ++i) documents_.push_back(testing::GenerateRandomXmlDocument(rng, true));
  }

  void SetUp() override {
    dir_ = fs::path(QUELVO_BINARY_DIR) / "c14n-differential" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (int i = 0; i < kDocuments; ++i) WriteFile(File(i, "d.xml"), documents_[i].bytes);
  }

  static fs::path File(int index, const std::string& suffix) {
    return dir_ / (std::to_string(index) + "." + suffix);
  }

  static std::unique_ptr<TElXMLDOMDocument> Load(int index) {
    auto document = std::make_unique<TElXMLDOMDocument>();
    TMemoryStream in(documents_[index].bytes);
    document->LoadFromStream(in, u"UTF-8", true);
    return document;
  }

  // Runs the libxml2 helper (compiled here on first use) over `jobs`.
  static void RunLibxml2(const std::string& jobs) {
    fs::path helper = dir_ / "c14n-libxml2";
    std::string compile = "cc -O1 $(pkg-config --cflags libxml-2.0) -o '" + helper.string() + "' '" +
                          QUELVO_SOURCE_DIR + "/tests/xmlsec/c14n_libxml2.c' $(pkg-config --libs libxml-2.0)";
    ASSERT_EQ(std::system(compile.c_str()), 0) << "libxml2 is needed (Debian package libxml2-dev)";
    WriteFile(dir_ / "libxml2-jobs", jobs);
    std::string run = "'" + helper.string() + "' < '" + (dir_ / "libxml2-jobs").string() + "'";
    ASSERT_EQ(std::system(run.c_str()), 0) << "libxml2 rejected a generated document";
  }

  // Collects mismatches and reports the first few in full.
  struct Mismatches {
    int count = 0;
    std::string report;
    void Check(const std::string& what, const std::string& expected, const std::string& actual) {
      if (expected == actual) return;
      if (++count <= 5) report += what + "\n  expected: " + expected + "\n  actual:   " + actual + "\n";
    }
  };

  static inline fs::path dir_;
  static inline std::vector<RandomXmlDocument> documents_;
};

// libxml2's modes: 0 Canonical XML 1.0, 1 exclusive, 2 Canonical XML 1.1.
struct Form {
  TElXMLCanonicalizationMethod method;
  int mode;
  bool comments;
  const char* suffix;
};
const Form kWholeForms[] = {{xcmCanon, 0, false, "c14n"},
                            {xcmCanonComment, 0, true, "c14n-comments"},
                            {xcmCanon_v1_1, 2, false, "c14n11"},
                            {xcmCanonComment_v1_1, 2, true, "c14n11-comments"},
                            {xcmExclCanon, 1, false, "exc"},
                            {xcmExclCanonComment, 1, true, "exc-comments"}};

TEST_F(CanonicalDifferential, WholeDocumentsMatchLibxml2) {
  std::string jobs;
  for (int i = 0; i < kDocuments; ++i)
    for (const Form& form : kWholeForms)
      jobs += File(i, "d.xml").string() + "\t" + std::to_string(form.mode) + "\t" + (form.comments ? "1" : "0") +
              "\t\t\t" + File(i, form.suffix).string() + "\n";
  RunLibxml2(jobs);

  // The helper is libxml2 as xmllint drives it: the command on a sample.
  ASSERT_TRUE(Available("xmllint")) << "xmllint is needed (Debian package libxml2-utils)";
  for (int i = 0; i < 10; ++i) {
    for (auto [option, suffix] : {std::pair{"--c14n", "c14n-comments"}, std::pair{"--c14n11", "c14n11-comments"},
                                  std::pair{"--exc-c14n", "exc-comments"}}) {
      std::string command = std::string("xmllint ") + option + " '" + File(i, "d.xml").string() + "' > '" +
                            File(i, "xmllint").string() + "'";
      ASSERT_EQ(std::system(command.c_str()), 0);
      ASSERT_EQ(ReadFile(File(i, "xmllint")), ReadFile(File(i, suffix))) << command;
    }
  }

  Mismatches mismatches;
  for (int i = 0; i < kDocuments; ++i) {
    auto document = Load(i);
    std::string name = File(i, "d.xml").string();
    for (const Form& form : kWholeForms)
      mismatches.Check(name + " " + form.suffix, ReadFile(File(i, form.suffix)), Save(*document, form.method));
    // The document element with the document as reference node: the same text.
    TElXMLDOMElement* root = document->DocumentElement();
    mismatches.Check(name + " subtree c14n", ReadFile(File(i, "c14n")),
                     Utf16ToUtf8(root->GetOuterXMLCanonical(xcmCanon)));
    mismatches.Check(name + " subtree exc-comments", ReadFile(File(i, "exc-comments")),
                     Utf16ToUtf8(root->GetOuterXMLCanonical(xcmExclCanonComment)));
  }
  EXPECT_EQ(mismatches.count, 0) << mismatches.report;
}

TEST_F(CanonicalDifferential, SubtreesMatchLibxml2AndTheJdk) {
  struct Job {
    int document;
    TElXMLCanonicalizationMethod method;
    bool withPrefixes;
    std::string judge;  // "libxml2" or "jdk"
  };
  const std::string c14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
  const std::string exc = "http://www.w3.org/2001/10/xml-exc-c14n#";
  std::vector<Job> jobs;
  std::string libxml2Jobs, jdkJobs;
  for (int i = 0; i < kDocuments; ++i) {
    const RandomXmlDocument& doc = documents_[i];
    if (doc.chosen_path.empty()) continue;
    std::string path, element = "/*";
    for (int index : doc.chosen_path) {
      path += (path.empty() ? "" : "/") + std::to_string(index);
      element += "/*[" + std::to_string(index + 1) + "]";
    }
    // The element's document subset: itself, its descendants, their
    // attributes and namespace nodes.
    std::string subset = "(" + element + "/descendant-or-self::node() | " + element +
                         "/descendant-or-self::*/@* | " + element + "/descendant-or-self::*/namespace::*)";
    for (Job job : {Job{i, xcmCanon, false, "libxml2"}, Job{i, xcmCanonComment, false, "libxml2"},
                    Job{i, xcmCanon_v1_1, false, "libxml2"}, Job{i, xcmCanonComment_v1_1, false, "libxml2"},
                    Job{i, xcmExclCanon, true, "libxml2"}, Job{i, xcmExclCanonComment, false, "libxml2"},
                    Job{i, xcmExclCanon, true, "jdk"}, Job{i, xcmExclCanonComment, false, "jdk"}}) {
      std::string output = File(i, "subtree." + std::to_string(jobs.size())).string();
      std::string prefixes = job.withPrefixes ? doc.inclusive_prefixes : "";
      bool comments = job.method == xcmCanonComment || job.method == xcmExclCanonComment ||
                      job.method == xcmCanonComment_v1_1;
      bool exclusive = job.method == xcmExclCanon || job.method == xcmExclCanonComment;
      bool v11 = job.method == xcmCanon_v1_1 || job.method == xcmCanonComment_v1_1;
      if (job.judge == "libxml2")
        libxml2Jobs += File(i, "d.xml").string() + "\t" + (exclusive ? "1" : v11 ? "2" : "0") + "\t" +
                       (comments ? "1" : "0") +
                       "\t" + subset + "\t" + prefixes + "\t" + output + "\n";
      else
        jdkJobs += File(i, "d.xml").string() + "\t" + path + "\t" + (exclusive ? exc : c14n) +
                   (comments ? (exclusive ? "WithComments" : "#WithComments") : "") + "\t" + prefixes + "\t" +
                   output + "\n";
      jobs.push_back(job);
    }
  }
  ASSERT_GT(jobs.size(), 800u);
  RunLibxml2(libxml2Jobs);

  ASSERT_TRUE(Available("javac") && Available("java")) << "a JDK is needed (Debian package default-jdk-headless)";
  // The JDK's canonicalizer classes are internal to its java.xml.crypto module.
  const std::string exports =
      " --add-exports java.xml.crypto/com.sun.org.apache.xml.internal.security=ALL-UNNAMED"
      " --add-exports java.xml.crypto/com.sun.org.apache.xml.internal.security.c14n=ALL-UNNAMED";
  fs::path classes = fs::path(QUELVO_BINARY_DIR) / "c14n-java";
  fs::create_directories(classes);
  std::string compile = "javac -d '" + classes.string() + "'" + exports + " '" + QUELVO_SOURCE_DIR +
                        "/tests/xmlsec/java/SubtreeCanonicalizer.java'";
  ASSERT_EQ(std::system(compile.c_str()), 0);
  WriteFile(dir_ / "jdk-jobs", jdkJobs);
  std::string run = "java" + exports + " -cp '" + classes.string() + "' SubtreeCanonicalizer < '" +
                    (dir_ / "jdk-jobs").string() + "'";
  ASSERT_EQ(std::system(run.c_str()), 0);

  Mismatches mismatches;
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    const Job& job = jobs[j];
    auto document = Load(job.document);
    TElXMLDOMNode* node = document->DocumentElement();
    for (int index : documents_[job.document].chosen_path) {
      TElXMLDOMNode* child = node->FirstChild();
      for (int seen = -1; child; child = child->NextSibling())
        if (child->NodeType() == ntElement && ++seen == index) break;
      node = child;
    }
    ASSERT_NE(node, nullptr);
    std::u16string prefixes = job.withPrefixes ? Utf8ToUtf16(documents_[job.document].inclusive_prefixes) : u"";
    mismatches.Check(File(job.document, "d.xml").string() + " " + job.judge + " method " +
                         std::to_string(job.method) + " [" + Utf16ToUtf8(prefixes) + "]",
                     ReadFile(File(job.document, "subtree." + std::to_string(j))),
                     Utf16ToUtf8(node->GetOuterXMLCanonical(job.method, prefixes)));
  }
  EXPECT_EQ(mismatches.count, 0) << mismatches.report;
}

}  // namespace
}  // namespace quelvo
