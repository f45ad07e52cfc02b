#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xmlsec/dom/xml_name_pool.h"

namespace quelvo {
namespace {

TEST(XmlNamePool, KeepsEachSplitOnceWithItsParts) {
  TElXMLNamePool pool;
  struct Case {
    std::u16string_view prefix, local, qualified;
  };
  // Each row is a distinct name; the last two share the text "a:b:c".
  const Case cases[] = {
      {u"", u"a", u"a"},          {u"p", u"a", u"p:a"},    {u"p", u"", u"p:"},
      {u"", u"q:c", u"q:c"},      {u"", u"", u""},         {u"a", u"b:c", u"a:b:c"},
      {u"a:b", u"c", u"a:b:c"},
  };
  std::vector<const TElXMLName*> kept;
  for (const Case& c : cases) {
    const TElXMLName* name = pool.Intern(c.prefix, c.local);
    EXPECT_EQ(name->Prefix(), c.prefix);
    EXPECT_EQ(name->Local(), c.local);
    EXPECT_EQ(name->Qualified(), c.qualified);
    EXPECT_EQ(pool.Intern(c.prefix, c.local), name) << "interned twice";
    for (const TElXMLName* other : kept) EXPECT_NE(other, name);
    kept.push_back(name);
  }
  // A qualified text splits at its first ":", as the joined form above did.
  EXPECT_EQ(pool.Intern(u"p:a"), kept[1]);
  EXPECT_EQ(pool.Intern(u"a:b:c"), kept[5]);
  EXPECT_EQ(pool.Intern(u"q:c")->Prefix(), u"q");
}

TEST(XmlNamePool, NamesStayWhereTheyAreAsThePoolGrows) {
  // Short names fill blocks of characters; every 1000th is longer than a
  // block and gets memory of its own.
  auto nameOf = [](int i) {
    std::u16string text = u"p" + std::u16string(1, char16_t(u'0' + i % 7)) + u":x";
    for (char c : std::to_string(i)) text.push_back(char16_t(c));
    if (i % 1000 == 0) text.append(20000, u'y');
    return text;
  };
  TElXMLNamePool pool;
  std::vector<const TElXMLName*> names;
  for (int i = 0; i < 100000; ++i) names.push_back(pool.Intern(nameOf(i)));
  for (int i = 0; i < 100000; ++i) {
    const std::u16string text = nameOf(i);
    ASSERT_EQ(names[i]->Qualified(), text);
    ASSERT_EQ(names[i]->Prefix(), text.substr(0, 2));
    ASSERT_EQ(pool.Intern(text), names[i]);
  }
}

}  // namespace
}  // namespace quelvo
