#include "service/path_pattern.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/unicode.h"

namespace quelvo {
namespace {

TEST(MatchesMask, WildcardsSetsAndCase) {
  struct Case { std::u16string mask, text; bool match; };
  for (const Case& c : {
           Case{u"/GetData", u"/getdata", true},
           Case{u"/GetData", u"/GETDATA", true},
           Case{u"/GetData", u"/GetData/", false},
           Case{u"/GetData", u"/GetData/x", false},
           Case{u"/setdata", u"/setdata.x", false},
           Case{u"", u"", true},
           Case{u"", u"/", false},
           Case{u"*", u"", true},
           Case{u"/a*", u"/a", true},
           Case{u"/a*c", u"/abbbc", true},
           Case{u"/a*c", u"/abbbcd", false},
           Case{u"*a*a*a*b", u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
           Case{u"/?", u"/x", true},
           Case{u"/?", u"/", false},
           Case{u"/[abc]x", u"/Bx", true},   // sets ignore ASCII case too
           Case{u"/[abc]x", u"/dx", false},
           Case{u"/[!abc]x", u"/dx", true},
           Case{u"/[!abc]x", u"/Ax", false},
           Case{u"/v[0-9]", u"/v7", true},
           Case{u"/v[0-9]", u"/vx", false},
           Case{u"/[A-F]", u"/e", true},
           Case{u"/[z-a]", u"/m", false},   // a reversed range holds nothing
           Case{u"/[a-]", u"/-", true},     // a trailing hyphen stands for itself
           Case{u"/[]]", u"/]", true},      // so does a "]" right after the "["
           Case{u"/[ab", u"/[ab", true},    // an unclosed "[" is literal
           Case{u"/\u00E9", u"/\u00C9", false},  // only ASCII letters fold
       }) {
    EXPECT_EQ(MatchesMask(c.text, c.mask), c.match)
        << Utf16ToUtf8(c.mask) << " vs " << Utf16ToUtf8(c.text);
  }
}

TEST(MatchesMask, LongAdversarialInputStaysLinearish) {
  // A naive backtracking matcher takes exponential time here.
  std::u16string mask;
  for (int i = 0; i < 30; ++i) mask += u"*a";
  EXPECT_FALSE(MatchesMask(std::u16string(5000, u'a') + u"b", mask + u"c"));
}

TEST(TPathPattern, NormalisesTheActionPath) {
  struct Case { std::u16string path, pattern; };
  for (const Case& c : {Case{u"/Firmar", u"/Firmar"}, Case{u"GetData", u"/GetData"},
                        Case{u"\\a\\b", u"/a/b"}, Case{u"/", u""}, Case{u"", u""}})
    EXPECT_EQ(TPathPattern(c.path).Pattern(), c.pattern) << Utf16ToUtf8(c.path);
  EXPECT_TRUE(TPathPattern(u"/").Matches(u"/"));  // "/" counts as the empty path
  EXPECT_TRUE(TPathPattern(u"/").Matches(u""));
  EXPECT_FALSE(TPathPattern(u"/Firmar").Matches(u"/"));
}

}  // namespace
}  // namespace quelvo
