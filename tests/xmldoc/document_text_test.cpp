#include "xmlsec/writer/xml_document_text.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/crypto/digest.h"
#include "tests/xmlsec/dom_test_util.h"
#include "tests/xmlsec/random_xml.h"
#include "xmldoc/xml_document.h"

namespace quelvo {
namespace {

using testing::Load;

// The lines are what writing the bytes and reading them back as lines gives,
// in both forms, with CR kept by the reader, on generated documents.
TEST(DocumentText, LinesAreTheSavedBytesReadBackAsLines) {
  std::mt19937 rng(7);
  for (int k = 0; k < 150; ++k) {
    std::string bytes = testing::GenerateRandomXmlDocument(rng).bytes;
    // A lone surrogate and characters the byte codecs leave out.
    if (k % 3 == 0) bytes.insert(bytes.rfind('<'), "&#x1F600;\xEF\xBB\xBF&#xFEFF;");
    std::unique_ptr<TElXMLDOMDocument> doc;
    try {
      doc = Load(bytes, u"utf-8", k % 2 == 0);
    } catch (const Exception&) {
      continue;
    }
    for (TElXMLCanonicalizationMethod method : {xcmNone, xcmCanon, xcmCanonComment_v1_1}) {
      TMemoryStream saved;
      doc->SaveToStream(saved, method, u"");
      saved.SetPosition(0);
      TXMLDocument back;
      back.LoadLinesFromStream(saved);
      std::u16string lines = DocumentLines(*doc, method);
      if (!lines.empty() && !lines.ends_with(u"\r\n")) lines += u"\r\n";
      EXPECT_EQ(lines, back.Text()) << bytes << " method " << method;
    }
  }
}

TEST(DocumentText, BodyGoesStraightIntoADigestAndLeavesTheExcludedNodeInPlace) {
  auto doc = Load("<?xml version='1.0'?><!--c--><r xmlns:p='urn:p'><a/><p:Signature><x/></p:Signature>t</r><?pi x?>");
  TElXMLDOMElement* root = doc->DocumentElement();
  TElXMLDOMNode* signature = root->FirstChild()->NextSibling();
  TMemoryStream bytes;
  WriteDocumentBody(*doc, xcmCanon, bytes, signature);
  EXPECT_EQ(bytes.Data(), "<r xmlns:p=\"urn:p\"><a></a>t</r>\n<?pi x?>");
  EXPECT_EQ(signature->ParentNode(), root);
  EXPECT_EQ(signature->NextSibling()->NodeType(), ntText);

  IncrementalDigest digest(DigestAlgorithm::SHA1);
  TDigestStream stream(digest);
  WriteDocumentBody(*doc, xcmCanon, stream, signature);
  EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(bytes.Data().size()));
  EXPECT_EQ(digest.Final(), ComputeDigest(DigestAlgorithm::SHA1, bytes.Data()));

  // The subtree form leaves it out too (with the document level, since the
  // element's parent is the document).
  EXPECT_EQ(CanonicalSubtree(*root, xcmCanon, u"", nullptr, signature), u"<r xmlns:p=\"urn:p\"><a></a>t</r>\n<?pi x?>");
  EXPECT_EQ(CanonicalSubtree(*root, xcmCanon, u"", nullptr, nullptr),
            u"<r xmlns:p=\"urn:p\"><a></a><p:Signature><x></x></p:Signature>t</r>\n<?pi x?>");
}

}  // namespace
}  // namespace quelvo
