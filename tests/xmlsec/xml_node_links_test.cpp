#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/xmlsec/dom_test_util.h"
#include "xmlsec/dom/xml_arena_region.h"

namespace quelvo {
namespace {

using testing::Load;
using testing::Picture;

// Top-level nodes name their document through their arena block, so a
// swap of two documents' contents must leave each node under the document
// that now holds it.
TEST(XmlNodeLinks, TopLevelNodesFollowTheirTreeThroughASwap) {
  auto a = Load("<?pi x?><a><b/></a>");
  auto b = Load("<!--c--><z/>");
  a->Swap(*b);
  for (TElXMLDOMDocument* doc : {a.get(), b.get()}) {
    for (TElXMLDOMNode* c = doc->FirstChild(); c; c = c->NextSibling()) {
      EXPECT_EQ(c->ParentNode(), doc);
      EXPECT_EQ(c->OwnerDocument(), doc);
    }
  }
  EXPECT_EQ(Picture(a->DocumentElement()), "z");
  EXPECT_EQ(a->DocumentElement()->ParentNode()->FirstChild()->NodeType(), ntComment);
  EXPECT_EQ(Picture(b->DocumentElement()), "a(b)");

  // Moved between documents' nodes and back into the tree.
  TElXMLDOMNode* root = b->DocumentElement();
  b->RemoveChild(root);
  EXPECT_EQ(root->ParentNode(), nullptr);
  b->AppendChild(root);
  EXPECT_EQ(root->ParentNode(), b.get());
  EXPECT_EQ(b->LastChild(), root);
}

// A live child list remembers where it was; every change of the child
// order must be seen by the next lookup, and appending must not lose it.
TEST(XmlNodeLinks, ALiveChildListFollowsEveryChangeOfOrder) {
  auto doc = Load("<r><a/><b/><c/></r>");
  TElXMLDOMElement* r = doc->DocumentElement();
  TElXMLDOMNodeList list = r->ChildNodes();
  auto names = [&] {
    std::string out;
    for (std::int32_t i = 0; TElXMLDOMNode* n = list.GetItem(i); ++i) {
      EXPECT_EQ(n->RelativeIndex(), i);
      out += Utf16ToUtf8(n->NodeName());
    }
    return out;
  };
  EXPECT_EQ(names(), "abc");
  ASSERT_EQ(list.GetItem(2)->NodeName(), u"c");  // remembers c at 2
  r->InsertBefore(doc->CreateElement(u"x"), r->FirstChild());
  EXPECT_EQ(list.GetItem(2)->NodeName(), u"b");
  EXPECT_EQ(names(), "xabc");
  r->RemoveChild(r->FindNode(u"a"));
  EXPECT_EQ(list.GetItem(2)->NodeName(), u"c");
  r->AppendChild(doc->CreateElement(u"y"));
  EXPECT_EQ(list.GetItem(3)->NodeName(), u"y");
  EXPECT_EQ(names(), "xbcy");
  r->FindNode(u"b")->AppendChild(r->RemoveChild(r->FindNode(u"c")));  // moved below a sibling
  EXPECT_EQ(names(), "xby");

  // Attributes keep their positions through the same changes.
  r->SetAttribute(u"p", u"1");
  r->SetAttribute(u"q", u"2");
  r->SetAttribute(u"s", u"3");
  r->RemoveAttribute(u"p");
  TElXMLDOMAttr* n = doc->CreateAttribute(u"n");
  r->SetAttributeNode(n);
  int index = 0;
  for (TElXMLDOMAttr* a = r->FirstAttribute(); a; a = static_cast<TElXMLDOMAttr*>(a->NextSibling()))
    EXPECT_EQ(a->RelativeIndex(), index++);
  EXPECT_EQ(r->Attributes().Length(), 3);
  EXPECT_EQ(r->Attributes().GetItem(2), n);
  EXPECT_EQ(r->RemoveAttributeNode(n)->RelativeIndex(), 0);
}

// Thousands of documents alive at once, each with blocks of its own, and a
// large one whose links span many blocks; blocks handed back are reused.
TEST(XmlNodeLinks, ManyLiveDocumentsAndLargeOnesKeepTheirLinks) {
  std::vector<std::unique_ptr<TElXMLDOMDocument>> live;
  for (int i = 0; i < 3000; ++i) live.push_back(Load("<d n=\"" + std::to_string(i) + "\">t</d>"));
  for (int i = 0; i < 3000; i += 997)
    EXPECT_EQ(live[i]->DocumentElement()->GetAttribute(u"n"), Utf8ToUtf16(std::to_string(i)));

  std::string large = "<r>";
  for (int i = 0; i < 100000; ++i) large += "<e>" + std::to_string(i) + "</e>";
  auto doc = Load(large + "</r>");
  int count = 0;
  TElXMLDOMNode* last = nullptr;
  for (TElXMLDOMNode* e = doc->DocumentElement()->FirstChild(); e; e = e->NextSibling(), ++count) {
    ASSERT_EQ(e->PreviousSibling(), last);
    ASSERT_EQ(e->ParentNode(), doc->DocumentElement());
    last = e;
  }
  EXPECT_EQ(count, 100000);
  EXPECT_EQ(doc->DocumentElement()->LastChild(), last);
  EXPECT_EQ(last->FirstChild()->NodeValue(), u"99999");

  live.clear();
  void* block = TElXMLArenaRegion::TakeBlock();
  TElXMLArenaRegion::GiveBlock(block);
  EXPECT_EQ(TElXMLArenaRegion::TakeBlock(), block);
  TElXMLArenaRegion::GiveBlock(block);
}

}  // namespace
}  // namespace quelvo
