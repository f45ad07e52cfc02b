// Joining xml:base values for Canonical XML 1.1: RFC 3986's own examples
// (section 5.4), and relative bases, which keep what they cannot resolve.
#include <gtest/gtest.h>

#include <string>

#include "platform/unicode.h"
#include "xmlsec/writer/xml_base_uri.h"

namespace quelvo {
namespace {

// A base, a reference joined onto it, and the UTF-8 text the join must give; the strings go to
// JoinUriReferences as UTF-16 and come back as UTF-8.
struct JoinCase {
  const char* base;
  const char* reference;
  const char* expected;
};

TEST(XmlBaseUri, ResolvesAsRfc3986Section54) {
  const char* base = "http://a/b/c/d;p?q";
  const JoinCase cases[] = {
      {base, "g:h", "g:h"}, {base, "g", "http://a/b/c/g"}, {base, "./g", "http://a/b/c/g"},
      {base, "g/", "http://a/b/c/g/"}, {base, "/g", "http://a/g"}, {base, "//g", "http://g"},
      {base, "?y", "http://a/b/c/d;p?y"}, {base, "g?y", "http://a/b/c/g?y"}, {base, "#s", "http://a/b/c/d;p?q#s"},
      {base, "g?y#s", "http://a/b/c/g?y#s"}, {base, ";x", "http://a/b/c/;x"}, {base, "", "http://a/b/c/d;p?q"},
      {base, ".", "http://a/b/c/"}, {base, "./", "http://a/b/c/"}, {base, "..", "http://a/b/"},
      {base, "../g", "http://a/b/g"}, {base, "../..", "http://a/"}, {base, "../../g", "http://a/g"},
      {base, "../../../g", "http://a/g"}, {base, "/./g", "http://a/g"}, {base, "/../g", "http://a/g"},
      {base, "g.", "http://a/b/c/g."}, {base, "..g", "http://a/b/c/..g"}, {base, "./../g", "http://a/b/g"},
      {base, "./g/.", "http://a/b/c/g/"}, {base, "g/../h", "http://a/b/c/h"},
      {base, "g;x=1/../y", "http://a/b/c/y"}, {base, "g#s/../x", "http://a/b/c/g#s/../x"},
  };
  for (const JoinCase& c : cases)
    EXPECT_EQ(Utf16ToUtf8(JoinUriReferences(Utf8ToUtf16(c.base), Utf8ToUtf16(c.reference))), c.expected)
        << c.base << " + " << c.reference;
}

TEST(XmlBaseUri, RelativeBasesKeepWhatTheyCannotResolve) {
  // Unlike an absolute base, a relative one keeps a ".." that has nothing left to remove: "a/b" +
  // "../../c" drops "b", the first ".." takes "a", and the second stays, giving "../c". An empty
  // base returns the reference, and a reference with a scheme or a leading '/' replaces the base.
  const JoinCase cases[] = {
      {"a/", "b", "a/b"},           {"a/b", "c", "a/c"},          {"a/", "../b", "b"},
      {"a/b", "../../c", "../c"},   {"../x/", "../y", "../y"},    {"x/..", "y", "y"},
      {"x/.", "y", "x/y"},          {"", "y", "y"},               {"a/", "/abs", "/abs"},
      {"a/", "http://h/p", "http://h/p"},
  };
  for (const JoinCase& c : cases)
    EXPECT_EQ(Utf16ToUtf8(JoinUriReferences(Utf8ToUtf16(c.base), Utf8ToUtf16(c.reference))), c.expected)
        << c.base << " + " << c.reference;
}

}  // namespace
}  // namespace quelvo
