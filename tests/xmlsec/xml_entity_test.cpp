// Entity references while reading: the expansion budget of a document
// (attribute defaults included), the lookup of many declarations, and
// replacement text that holds markup.
#include <gtest/gtest.h>

#include <string>

#include "tests/xmlsec/dom_test_util.h"
#include "platform/unicode.h"
#include "xmlsec/dom/xml_entity_text.h"
#include "xmlsec/dom/xml_parser.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

using testing::Failure;
using testing::Load;
using testing::Picture;

std::string Canonical(TElXMLDOMDocument& doc) {
  TMemoryStream out;
  doc.SaveToStream(out, xcmCanon, u"");
  std::string bytes = out.TakeData();
  return bytes.substr(3);  // the byte order mark; these inputs have no declaration
}

// Characters held by the tree's text, CDATA and attribute values.
std::size_t TreeCharacters(const TElXMLDOMNode* node) {
  std::size_t count = 0;
  if (node->NodeType() == ntText || node->NodeType() == ntCDATASection) count += node->NodeValue().size();
  if (auto* e = node->As<TElXMLDOMElement>())
    for (const TElXMLDOMNode* a = e->FirstAttribute(); a; a = a->NextSibling()) count += TreeCharacters(a);
  for (const TElXMLDOMNode* c = node->FirstChild(); c; c = c->NextSibling()) count += TreeCharacters(c);
  return count;
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(XmlEntities, ExpansionPastTheDocumentBudgetFailsBeforeTheTreeGrows) {
  std::string laughs = "<!DOCTYPE a [<!ENTITY l0 \"lol\">";
  for (int i = 1; i <= 9; ++i)
    laughs += "<!ENTITY l" + std::to_string(i) + " \"" + Repeat("&l" + std::to_string(i - 1) + ";", 10) + "\">";
  const std::string big(100000, 'x');
  struct Case {
    const char* what;
    std::string input;
    const char* message = "Entity expansion exceeds the limit";
  } cases[] = {
      {"nested entities, a hundred references",
       laughs + "]><a>" + Repeat("&l9;", 100) + "</a>"},
      {"nested entities in an attribute value", laughs + "]><a v=\"&l9;\"/>"},
      {"many references to one large entity",
       "<!DOCTYPE a [<!ENTITY e \"" + big + "\">]><a>" + Repeat("<b>&e;</b>", 200) + "</a>"},
      {"an entity that refers to itself", "<!DOCTYPE a [<!ENTITY e \"x&f;\"><!ENTITY f \"&e;\">]><a>&e;</a>"},
      {"markup that multiplies", "<!DOCTYPE a [<!ENTITY m \"<b>" + big + "</b>\">]><a>" + Repeat("&m;", 200) + "</a>"},
      // Written canonically, every b gets the declared default.
      {"a long attribute default on many elements",
       "<!DOCTYPE a [<!ATTLIST b d CDATA \"" + big + "\">]><a>" + Repeat("<b/>", 200) + "</a>",
       "Attribute defaults exceed the limit"},
  };
  for (const Case& c : cases) {
    auto doc = std::make_unique<TElXMLDOMDocument>();
    TMemoryStream stream(c.input);
    EXPECT_NE(Failure([&] { doc->LoadFromStream(stream, u"", true); }).find(c.message), std::string::npos)
        << c.what;
    std::size_t budget = TElXMLParser::ExpansionBudget(static_cast<std::int64_t>(c.input.size()));
    EXPECT_LE(doc->ExpandedEntityCharacters(), budget) << c.what;
    EXPECT_LE(TreeCharacters(doc.get()), budget) << c.what;
  }
}

TEST(XmlEntities, ReferencesWithinTheBudgetAreCountedOnce) {
  // Five thousand references to a hundred characters: half a million in
  // all, counted once for each outer reference and not again for the
  // references inside the replacement text.
  std::string input = "<!DOCTYPE a [<!ENTITY t \"" + std::string(50, 't') +
                      "\"><!ENTITY e \"&t;" + std::string(50, 'e') + "\">]><a>" + Repeat("&e;", 5000) + "</a>";
  auto doc = Load(input);
  EXPECT_EQ(doc->ExpandedEntityCharacters(), 500000u);
  EXPECT_EQ(Canonical(*doc).size(), std::string("<a></a>").size() + 500000u);
}

TEST(XmlEntities, ManyDeclarationsResolveToTheirOwnValues) {
  // Tens of thousands of declarations and references, some values with
  // character references (replaced when declared); with a duplicate name
  // the first declaration binds.
  const int count = 36000;
  std::string subset, content, expected;
  for (int i = 0; i < count; ++i) {
    std::string n = std::to_string(i);
    bool reference = i % 1000 == 3;
    subset += "<!ENTITY e" + n + " \"v" + (reference ? "&#65;" : "") + n + "\">";
    content += "&e" + n + ";";
    expected += "v" + std::string(reference ? "A" : "") + n;
  }
  subset += "<!ENTITY e7 \"later\">";
  auto doc = Load("<!DOCTYPE a [" + subset + "]><a>" + content + "</a>");
  EXPECT_TRUE(Canonical(*doc) == "<a>" + expected + "</a>");
  EXPECT_EQ(doc->ExpandedEntityCharacters(), expected.size());
}

TEST(XmlEntities, ReplacementTextWithMarkupReadsAsContent) {
  struct Case {
    const char* what;
    std::string input;
    std::string picture;
    std::string canonical;
  } cases[] = {
      {"an element with an attribute and references",
       "<!DOCTYPE a [<!ENTITY e \"<b x='1'>x&amp;y</b>\">]><a>&e;-&e;</a>",
       "<!DOCTYPE a>,a(b @x='1'(\"x\",&amp;,\"y\"),\"-\",b @x='1'(\"x\",&amp;,\"y\"))",
       "<a><b x=\"1\">x&amp;y</b>-<b x=\"1\">x&amp;y</b></a>"},
      {"markup given by character references in the declaration",
       "<!DOCTYPE a [<!ENTITY e \"&#60;b/&#62;t\">]><a>&e;</a>", "<!DOCTYPE a>,a(b,\"t\")", "<a><b></b>t</a>"},
      {"names take their namespace from where the reference stands",
       "<!DOCTYPE a [<!ENTITY e \"<p:b/><c/>\">]><a xmlns='urn:d' xmlns:p='urn:p'>&e;</a>",
       "<!DOCTYPE a>,a{urn:d} @xmlns:='urn:d' @xmlns:p='urn:p'(p:b{urn:p},c{urn:d})",
       "<a xmlns=\"urn:d\" xmlns:p=\"urn:p\"><p:b></p:b><c></c></a>"},
      {"an entity with markup inside one with markup, and a text entity inside",
       "<!DOCTYPE a [<!ENTITY t 'text'><!ENTITY i '<i>&t;</i>'><!ENTITY o '<o>&i;<!--c--><?p  d?></o>'>]>"
       "<a>&o;</a>",
       "<!DOCTYPE a>,a(o(i(&t;),<!--c-->,<?p  d?>))", "<a><o><i>text</i><?p d?></o></a>"},
      {"a text entity stays a reference", "<!DOCTYPE a [<!ENTITY t 'x &#38;amp; y'>]><a>&t;</a>",
       "<!DOCTYPE a>,a(&t;)", "<a>x &amp; y</a>"},
  };
  for (const Case& c : cases) {
    auto doc = Load(c.input);
    EXPECT_EQ(Picture(doc.get()), c.picture) << c.what;
    EXPECT_EQ(Canonical(*doc), c.canonical) << c.what;
  }
}

TEST(XmlEntities, ReplacementTextMustBeBalanced) {
  const char* const inputs[] = {
      "<!DOCTYPE a [<!ENTITY e \"<b>\">]><a>&e;</b></a>",
      "<!DOCTYPE a [<!ENTITY e \"</a>\">]><a>&e;",
      "<!DOCTYPE a [<!ENTITY e \"<b></c>\">]><a>&e;</a>",
  };
  for (const char* input : inputs) EXPECT_THROW(Load(input), EXMLDOMSyntax) << input;
}

// The resolver the writers and the document type reader share: nested
// replacement texts resolved within the depth and size limits, or taken as
// declared; what it cannot resolve stays as written.
TEST(XmlEntities, SharedResolverKeepsItsLimits) {
  std::string subset = "<!ENTITY e0 'xy'>";
  for (int i = 1; i <= 20; ++i)
    subset += "<!ENTITY e" + std::to_string(i) + " '" + Repeat("&e" + std::to_string(i - 1) + ";", 4) + "'>";
  subset += "<!ENTITY chain0 'end'>";
  for (int i = 1; i <= 20; ++i)
    subset += "<!ENTITY chain" + std::to_string(i) + " '&chain" + std::to_string(i - 1) + ";'>";
  auto doc = Load("<!DOCTYPE a [" + subset + "]><a/>");
  const TElXMLDOMDocumentType* doctype = doc->DocumentType();
  ASSERT_NE(doctype, nullptr);

  auto resolved = [&](std::u16string_view text, bool nested) {
    std::u16string out;
    AppendResolvedText(text, doctype, nested, out);
    return Utf16ToUtf8(out);
  };
  EXPECT_EQ(resolved(u"[&e1;|&#x41;&#66;&lt;&e2]", true), "[xyxyxyxy|AB<&e2]");
  EXPECT_EQ(resolved(u"&e1;", false), "&e0;&e0;&e0;&e0;");
  EXPECT_EQ(resolved(u"&#xD800;&#x110000;&#;&unknown;", true), "&#xD800;&#x110000;&#;&unknown;");
  // Sixteen replacement texts deep at most: a reference below stays as written.
  EXPECT_EQ(resolved(u"&chain15;", true), "end");
  EXPECT_EQ(resolved(u"&chain16;", true), "&chain0;");
  // 2 * 4^11 characters are more than the limit allows.
  try {
    resolved(u"&e11;", true);
    ADD_FAILURE() << "no error";
  } catch (const EElXMLError& e) {
    EXPECT_STREQ(e.what(), "Entity expansion exceeds the limit");
  }
  EXPECT_EQ(resolved(u"&e10;", true).size(), 2u * (1u << 20));
}

}  // namespace
}  // namespace quelvo
