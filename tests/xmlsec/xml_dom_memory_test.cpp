/*
 * Checks that a document's arena hands back memory when it loads again. Reloading the same large
 * input reserves no more than the first load did. A small load after a large one brings the
 * reservation back near that of an empty document. A load that fails partway keeps only the nodes
 * built before the error.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/xmlsec/dom_test_util.h"

namespace quelvo {
namespace {

using testing::Load;

// About `items` indented elements with text, attributes and a reference.
std::string ManyItems(int items) {
  std::string xml = "<?xml version=\"1.0\"?>\n<root xmlns:p=\"urn:p\">\n";
  for (int i = 0; i < items; ++i)
    xml += "  <p:item n=\"" + std::to_string(i) + "\">text number " + std::to_string(i) + " &amp; more</p:item>\n";
  return xml + "</root>\n";
}

void LoadInto(TElXMLDOMDocument& doc, const std::string& bytes) {
  TMemoryStream stream(bytes);
  doc.LoadFromStream(stream, u"", true);
}

TEST(XmlDocumentMemory, ALoadReturnsThePreviousTreesMemory) {
  const std::string large = ManyItems(60000);  // several arena blocks
  TElXMLDOMDocument doc;
  const std::size_t empty = doc.Arena().BytesReserved();

  LoadInto(doc, large);
  const std::size_t once = doc.Arena().BytesReserved();
  // Sixty thousand items must fill more than four blocks; otherwise the later comparisons could
  // not tell reused memory from fresh.
  ASSERT_GT(once, 4 * TElXMLArena::kBlockSize);
  LoadInto(doc, large);
  EXPECT_EQ(doc.Arena().BytesReserved(), once);

  LoadInto(doc, "<small/>");
  // A 1024-byte margin over the empty document allows for the small tree, while a retained block
  // of the earlier load would exceed it.
  EXPECT_LT(doc.Arena().BytesReserved(), empty + 1024);
  EXPECT_EQ(doc.DocumentElement()->NodeName(), u"small");
  EXPECT_EQ(doc.FirstChild(), doc.LastChild());
  // The built-in binding of "xml" is there for the new tree as well.
  EXPECT_EQ(doc.XmlNS()->NodeValue(), u"http://www.w3.org/XML/1998/namespace");
}

TEST(XmlDocumentMemory, AFailedLoadAfterALargeOneKeepsOnlyWhatItRead) {
  TElXMLDOMDocument doc;
  LoadInto(doc, ManyItems(60000));
  // The end tag "</c>" does not match "<b>", so the load throws after building a and b, which is
  // the tree the picture shows.
  EXPECT_ANY_THROW(LoadInto(doc, "<a><b></c></a>"));
  EXPECT_LT(doc.Arena().BytesReserved(), TElXMLArena::kBlockSize);
  EXPECT_EQ(testing::Picture(&doc), "a(b)");
}

}  // namespace
}  // namespace quelvo
