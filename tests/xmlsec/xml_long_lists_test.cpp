// Elements with very long attribute and declaration lists: the canonical
// order, the exclusive form's declarations, the namespace scope over many
// prefixes, and the prefix a moved element takes among many declarations
// of its namespace; a declaration value made of several pieces; and a
// start tag longer than the writer buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "platform/stream.h"
#include "platform/unicode.h"
#include "tests/xmlsec/dom_test_util.h"
#include "xmlsec/dom/xml_dom.h"
#include "xmlsec/dom/xml_namespace_scope.h"
#include "xmlsec/writer/xml_node_writer.h"

namespace quelvo {
namespace {

using testing::Load;

// The canonical bytes, after the byte order mark the stream writer puts first.
std::string Canonical(TElXMLDOMDocument& document, TElXMLCanonicalizationMethod method = xcmCanon) {
  TMemoryStream out;
  document.SaveToStream(out, method, u"");
  std::string bytes = out.TakeData();
  return bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
}

// Written in an order far from the canonical one: declarations and
// attributes interleaved, names counting down, three namespaces; the
// expected form is sorted here by the rule itself.
TEST(XmlLongLists, CanonicalOrderOfThousandsOfAttributesAndDeclarations) {
  constexpr int kCount = 6000;
  std::string input = "<r";
  std::vector<std::string> declarations;  // prefix, sorted by prefix
  std::vector<std::tuple<std::string, std::string, std::string>> attributes;  // URI, local, written
  for (int i = kCount; i > 0; --i) {
    const std::string n = std::to_string(i);
    if (i % 3 == 0) {
      input += " xmlns:p" + n + "='urn:" + std::to_string(i % 4) + "'";
      declarations.push_back("p" + n);
    } else if (i % 3 == 1) {
      input += " a" + n + "='" + n + "'";
      attributes.emplace_back("", "a" + n, " a" + n + "=\"" + n + "\"");
    } else {
      // The namespace of p(i+1)'s neighbour: declared on this element.
      const int declared = i + 1;
      input += " p" + std::to_string(declared) + ":b" + n + "='" + n + "'";
      attributes.emplace_back("urn:" + std::to_string(declared % 4), "b" + n,
                              " p" + std::to_string(declared) + ":b" + n + "=\"" + n + "\"");
    }
  }
  input += "/>";
  std::sort(declarations.begin(), declarations.end());
  std::sort(attributes.begin(), attributes.end(), [](const auto& a, const auto& b) {
    return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
  });
  std::string expected = "<r";
  for (const std::string& prefix : declarations) {
    const int i = std::stoi(prefix.substr(1));
    expected += " xmlns:" + prefix + "=\"urn:" + std::to_string(i % 4) + "\"";
  }
  for (const auto& attribute : attributes) expected += std::get<2>(attribute);
  expected += "></r>";

  auto document = Load(input);
  EXPECT_EQ(Canonical(*document), expected);
}

// The exclusive form declares on an element every prefix its attributes
// use, however many, once each and in order, and none it only declares.
TEST(XmlLongLists, ExclusiveFormDeclaresThousandsOfVisiblyUsedPrefixes) {
  constexpr int kCount = 3000;
  std::string input = "<r xmlns:unused='urn:u'";
  std::string used = "<c";
  std::vector<std::string> prefixes;
  for (int i = 0; i < kCount; ++i) {
    const std::string p = "p" + std::to_string(i);
    input += " xmlns:" + p + "='urn:" + std::to_string(i % 5) + "'";
    used += " " + p + ":a" + std::to_string(i) + "='1' " + p + ":b" + std::to_string(i) + "='2'";  // each prefix twice
    prefixes.push_back(p);
  }
  input += ">" + used + "/></r>";
  std::sort(prefixes.begin(), prefixes.end());
  std::vector<std::tuple<std::string, std::string, std::string>> attributes;  // URI, local, written
  for (int i = 0; i < kCount; ++i) {
    const std::string p = "p" + std::to_string(i), uri = "urn:" + std::to_string(i % 5);
    attributes.emplace_back(uri, "a" + std::to_string(i), " " + p + ":a" + std::to_string(i) + "=\"1\"");
    attributes.emplace_back(uri, "b" + std::to_string(i), " " + p + ":b" + std::to_string(i) + "=\"2\"");
  }
  std::sort(attributes.begin(), attributes.end(), [](const auto& a, const auto& b) {
    return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
  });
  std::string expected = "<r><c";
  for (const std::string& p : prefixes) expected += " xmlns:" + p + "=\"urn:" + std::to_string(std::stoi(p.substr(1)) % 5) + "\"";
  for (const auto& attribute : attributes) expected += std::get<2>(attribute);
  expected += "></c></r>";

  auto document = Load(input);
  EXPECT_EQ(Canonical(*document, xcmExclCanon), expected);
}

// A declaration whose value holds an entity reference is bound as the text
// it stands for: a child declaring the same is superfluous.
TEST(XmlLongLists, DeclarationValueMadeOfSeveralPiecesBindsItsText) {
  auto document = Load("<!DOCTYPE r [<!ENTITY e 'x'>]><r xmlns:p='urn:&e;'><p:c xmlns:p='urn:x'/></r>");
  EXPECT_EQ(Canonical(*document), "<r xmlns:p=\"urn:x\"><p:c></p:c></r>");
}

// The scope over more prefixes than its table first holds, with bindings
// hidden and uncovered while it grows.
TEST(XmlLongLists, NamespaceScopeHidesAndUncoversBindingsAcrossGrowth) {
  constexpr int kCount = 3000;
  std::vector<std::u16string> prefixes;
  for (int i = 0; i < 2 * kCount; ++i) prefixes.push_back(u"p" + Utf8ToUtf16(std::to_string(i)));
  TElXMLNamespaceScope scope;
  scope.OpenFrame();
  for (int i = 0; i < kCount; ++i) scope.BindCopy(prefixes[i], u"urn:" + Utf8ToUtf16(std::to_string(i % 3)), i);
  scope.OpenFrame();
  // Hides every second prefix, and adds as many new ones (the table grows).
  for (int i = 0; i < kCount; i += 2) scope.Bind(prefixes[i], u"urn:x", i);
  for (int i = kCount; i < 2 * kCount; ++i) scope.Bind(prefixes[i], u"urn:new", i);

  EXPECT_EQ(scope.Bound(u"p4"), u"urn:x");
  ASSERT_NE(scope.Outer(u"p4"), nullptr);
  EXPECT_EQ(scope.Outer(u"p4")->uri, u"urn:1");
  EXPECT_EQ(scope.Bound(u"p5"), u"urn:2");
  EXPECT_EQ(scope.Outer(u"p" + Utf8ToUtf16(std::to_string(kCount))), nullptr);
  // urn:1 is bound to p1 (in force) and p4 (hidden): the nearest in force.
  ASSERT_NE(scope.PrefixFor(u"urn:1"), nullptr);
  EXPECT_EQ(*scope.PrefixFor(u"urn:1"), u"p1");
  EXPECT_EQ(*scope.PrefixFor(u"urn:x"), u"p0");
  EXPECT_EQ(*scope.PrefixFor(u"urn:new"), u"p" + Utf8ToUtf16(std::to_string(kCount)));

  scope.CloseFrame();
  EXPECT_EQ(scope.Bound(u"p4"), u"urn:1");
  EXPECT_EQ(scope.Bound(u"p" + Utf8ToUtf16(std::to_string(kCount))), u"");
  EXPECT_EQ(scope.PrefixFor(u"urn:x"), nullptr);
  EXPECT_EQ(*scope.PrefixFor(u"urn:1"), u"p1");
  int bound = 0;
  scope.ForEachBound([&](std::u16string_view, const TElXMLNamespaceScope::Binding&) { ++bound; });
  EXPECT_EQ(bound, kCount);
  EXPECT_EQ(scope.Bound(u"xml"), u"http://www.w3.org/XML/1998/namespace");
}

// An element made by program moves under thousands of declarations of its
// namespace: it takes the first prefix, on the nearest element, that still
// gives that namespace there.
TEST(XmlLongLists, MovedElementTakesTheNearestPrefixInForce) {
  constexpr int kCount = 5000;
  std::string input = "<r";
  for (int i = 0; i < kCount; ++i) input += " xmlns:p" + std::to_string(i) + "='urn:x'";
  input += "><c xmlns:p0='urn:other' xmlns:p1='urn:other'/></r>";
  auto document = Load(input);
  auto* child = document->DocumentElement()->FirstChild()->As<TElXMLDOMElement>();
  TElXMLDOMElement* made = document->CreateElementNS(u"urn:x", u"q:made");
  child->AppendChild(made);
  EXPECT_EQ(made->NodeName(), u"p2:made");
  TElXMLDOMElement* top = document->CreateElementNS(u"urn:x", u"q:top");
  document->DocumentElement()->AppendChild(top);
  EXPECT_EQ(top->NodeName(), u"p0:top");
}

// A subtree's top inherits thousands of declarations from above: each is
// written once in prefix order, except where the top declares the prefix
// itself (its own value wins, and an equal one is still its own).
TEST(XmlLongLists, SubtreeTopWritesThousandsOfInheritedDeclarations) {
  constexpr int kCount = 3000;
  std::string input = "<r xmlns='urn:d'";
  for (int i = 0; i < kCount; ++i) input += " xmlns:p" + std::to_string(i) + "='urn:" + std::to_string(i % 5) + "'";
  input += "><c xmlns:p1='urn:own' xmlns:p2='urn:2' a='v'/></r>";
  auto document = Load(input);
  std::vector<std::pair<std::string, std::string>> declarations;  // prefix, value
  for (int i = 0; i < kCount; ++i)
    declarations.emplace_back("p" + std::to_string(i), i == 1 ? "urn:own" : "urn:" + std::to_string(i % 5));
  std::sort(declarations.begin(), declarations.end());
  std::string expected = "<c xmlns=\"urn:d\"";
  for (const auto& [prefix, value] : declarations) expected += " xmlns:" + prefix + "=\"" + value + "\"";
  expected += " a=\"v\"></c>";
  auto* child = document->DocumentElement()->FirstChild();
  EXPECT_EQ(Utf16ToUtf8(child->GetOuterXMLCanonical(xcmCanon)), expected);
}

// An output that records the most text it held when asked to spill.
class RecordingOutput : public TElXMLOutput {
 public:
  explicit RecordingOutput(TElXMLCodec* codec) : TElXMLOutput(codec) {}
  void Spill() override {
    largest = std::max(largest, Text().size());
    TElXMLOutput::Spill();
  }
  std::size_t largest = 0;
};

// One start tag of megabytes reaches the codec as it is written, in the
// plain form and the canonical one, with the same bytes as a whole save.
TEST(XmlLongLists, LongStartTagGoesOutAsItIsWritten) {
  constexpr int kCount = 200000;
  std::string input = "<r";
  for (int i = 0; i < kCount; ++i) input += " a" + std::to_string(i) + "='v'";
  input += "><c/></r>";
  auto document = Load(input);
  for (TElXMLCanonicalizationMethod method : {xcmNone, xcmCanon}) {
    TMemoryStream stream;
    TElXMLUTF8Codec codec(&stream);
    RecordingOutput out(&codec);
    TElXMLNodeWriter writer(out, method, document.get());
    writer.WriteDocumentChildren(document.get());
    out.Finish();
    EXPECT_LT(out.largest, std::size_t{1} << 17) << method;
    TMemoryStream whole;
    document->SaveToStream(whole, method, u"");
    std::string bytes = whole.TakeData();
    EXPECT_EQ(stream.TakeData(), bytes.substr(bytes.find("<r"))) << method;
  }
}

}  // namespace
}  // namespace quelvo
