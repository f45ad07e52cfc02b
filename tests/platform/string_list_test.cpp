/*
 * Tests TStringList's lookup by name and its line handling, and DecodeTextByBom's choice of
 * encoding from a byte-order mark.
 */
#include "platform/string_list.h"

#include <gtest/gtest.h>

#include "platform/exception.h"

namespace quelvo {
namespace {

TStringList Lines(std::initializer_list<const char16_t*> lines) {
  TStringList list;
  for (const char16_t* line : lines) list.Add(line);
  return list;
}

TEST(TStringList, ValuesTakesTheFirstLineWithTheNameInAnyCase) {
  TStringList list = Lines({u"no equals sign", u"FILENAME =spaced", u"filename=a=b", u"FILENAME=second",
                            u"password=", u"=anonymous"});
  EXPECT_EQ(list.Values(u"FILENAME"), u"a=b");  // only the first "=" separates
  // Spaces belong to the name: "FileName " matches only the line whose name ends in a space, case
  // aside.
  EXPECT_EQ(list.Values(u"FileName "), u"spaced");
  EXPECT_EQ(list.Values(u"password"), u"");
  EXPECT_EQ(list.Values(u"missing"), u"");
  // An empty name matches a line that starts with "=".
  EXPECT_EQ(list.Values(u""), u"anonymous");
  EXPECT_EQ(list.Values(u"no equals sign"), u"");
}

TEST(TStringList, TextAndLineBreaks) {
  TStringList list;
  // CR, LF and CRLF each end one line; a final break adds no empty line, and Text writes CRLF
  // after every line.
  list.SetText(u"a\r\nb\rc\nd\r\n\r\ne\n");
  EXPECT_EQ(list.Lines(), (std::vector<std::u16string>{u"a", u"b", u"c", u"d", u"", u"e"}));
  EXPECT_EQ(list.Text(), u"a\r\nb\r\nc\r\nd\r\n\r\ne\r\n");
  list.SetText(u"");
  EXPECT_EQ(list.Count(), 0u);
}

TEST(DecodeTextByBom, ChoosesTheEncodingByTheMark) {
  EXPECT_EQ(DecodeTextByBom("\xEF\xBB\xBF\xC3\xA9"), u"\u00E9");
  EXPECT_EQ(DecodeTextByBom(std::string("\xFF\xFE\xE9\x00\xAC\x20", 6)), u"\u00E9\u20AC");
  EXPECT_EQ(DecodeTextByBom(std::string("\xFE\xFF\x00\xE9\x20\xAC", 6)), u"\u00E9\u20AC");
  EXPECT_EQ(DecodeTextByBom("\xC3\xA9\x80"), u"\u00C3\u00A9\u20AC");  // no mark: windows-1252
  // A UTF-8 mark followed by bytes that are not UTF-8 throws, instead of falling back to
  // windows-1252.
  EXPECT_THROW(DecodeTextByBom("\xEF\xBB\xBF\xE9"), EEncodingError);
}

}  // namespace
}  // namespace quelvo
