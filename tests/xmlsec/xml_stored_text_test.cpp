// Texts are kept in the tree as UTF-8 and given back as the UTF-16 they
// were made of.
#include <gtest/gtest.h>

#include <string>

#include "tests/xmlsec/dom_test_util.h"
#include "xmlsec/dom/xml_dom.h"
#include "xmlsec/dom/xml_parser.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

using testing::Load;

TEST(XmlStoredText, GivesBackTheUnitsItWasMadeOf) {
  struct Case {
    const char* what;
    std::u16string units;
    std::string utf8;
  };
  const Case cases[] = {
      {"ASCII", u"a<b&c", "a<b&c"},
      {"two and three bytes", u"\u00E9\u4E2D", "\xC3\xA9\xE4\xB8\xAD"},
      {"a pair: one four-byte character", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"a high surrogate alone", std::u16string(1, char16_t(0xD800)) + u"x", "\xED\xA0\x80x"},
      {"a low surrogate alone", std::u16string(1, char16_t(0xDC00)), "\xED\xB0\x80"},
      {"two lone surrogates out of order",
       std::u16string{char16_t(0xDC00), char16_t(0xD800)}, "\xED\xB0\x80\xED\xA0\x80"},
  };
  TElXMLDOMDocument doc;
  for (const Case& c : cases) {
    TElXMLDOMText* text = doc.CreateTextNode(c.units);
    EXPECT_EQ(text->DataUtf8(), c.utf8) << c.what;
    EXPECT_EQ(text->Data(), c.units) << c.what;
    EXPECT_EQ(text->Length(), static_cast<std::int32_t>(c.units.size())) << c.what;
    EXPECT_EQ(text->StoredData().Ascii(), c.utf8.size() == c.units.size()) << c.what;
  }
  EXPECT_TRUE(doc.CreateTextNode(u"")->StoredData().Empty());
}

// What the parser stores for each kind of text: the input's bytes where
// nothing changed them, the UTF-8 of the result where something did.
TEST(XmlStoredText, ParsedTextsKeepTheirBytes) {
  auto doc = Load(
      "<a x='\xC3\xA9\tq\r\nz' y=\"&#x1F600;\xF0\x9F\x98\x80\">"
      "t\xC3\xA9\r\nu<![CDATA[c\xE4\xB8\xAD<]]><!--m\xC3\xA9--><?p d\xC3\xA9?>&#233;</a>");
  TElXMLDOMElement* a = doc->DocumentElement();
  EXPECT_EQ(a->GetAttribute(u"x"), u"\u00E9 q z");
  EXPECT_EQ(a->GetAttribute(u"y"), u"\U0001F600\U0001F600");
  auto* x = a->GetAttributeNode(u"x")->FirstChild()->As<TElXMLDOMCharacterData>();
  EXPECT_EQ(x->DataUtf8(), "\xC3\xA9 q z");

  std::vector<std::string> stored;
  for (TElXMLDOMNode* n = a->FirstChild(); n; n = n->NextSibling())
    if (auto* data = n->As<TElXMLDOMCharacterData>()) stored.emplace_back(data->DataUtf8());
  EXPECT_EQ(stored, (std::vector<std::string>{"t\xC3\xA9\nu", "c\xE4\xB8\xAD<", "m\xC3\xA9", "p d\xC3\xA9"}));
  EXPECT_EQ(a->LastChild()->NodeValue(), u"233");
  EXPECT_EQ(a->LastChild()->NodeName(), u"#233");
}

// A character that may not stand in a document is refused in every kind
// of text the parser stores.
TEST(XmlStoredText, RefusesWhatMayNotStandInADocument) {
  struct Case {
    std::string input;
    TElXMLParseError code;
  };
  const Case cases[] = {
      {"<a>x\x01</a>", TElXMLParseError::kInvalidCharacter},
      {"<a>0123456789abcdef\xEF\xBF\xBF</a>", TElXMLParseError::kInvalidCharacter},
      {"<a b='\xC3\xA9\x1F'/>", TElXMLParseError::kInvalidCharacter},
      {"<a><![CDATA[\xEF\xBF\xBF]]></a>", TElXMLParseError::kInvalidCharacter},
      {std::string("<a><!--\0--></a>", 15), TElXMLParseError::kNulCharacter},
      {"<a><?p \x02?></a>", TElXMLParseError::kInvalidCharacter},
  };
  for (const Case& c : cases) {
    try {
      Load(c.input);
      ADD_FAILURE() << "parsed: " << c.input;
    } catch (const EXMLDOMParseError& e) {
      EXPECT_EQ(e.Failure().code, c.code) << c.input;
    }
  }
}

}  // namespace
}  // namespace quelvo
