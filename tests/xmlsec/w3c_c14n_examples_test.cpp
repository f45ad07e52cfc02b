// The examples of the Canonical XML 1.0 and 1.1 Recommendations (section 3)
// that need no XPath, with the canonical forms the Recommendations give,
// byte for byte, in all four inclusive methods. The entity example is
// refused: its canonical form needs an external entity read, and none ever is.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/stream.h"
#include "xmlsec/dom/xml_dom.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

// The canonical bytes of a whole document: what follows the byte order mark
// and, in the 1.0 methods, the declaration line.
std::string Canonical(const std::string& input, TElXMLCanonicalizationMethod method) {
  auto document = std::make_unique<TElXMLDOMDocument>();
  TMemoryStream in(input);
  document->LoadFromStream(in, u"UTF-8", true);
  TMemoryStream out;
  document->SaveToStream(out, method, u"");
  std::string bytes = out.TakeData();
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  if (bytes.rfind("<?xml ", 0) == 0) bytes.erase(0, bytes.find("?>\n") + 3);
  return bytes;
}

struct Example {
  const char* name;
  std::string input;
  std::string withoutComments;
  std::string withComments;
};

const Example kExamples[] = {
    {"3.1 PIs, comments, and outside of document element",
     "<?xml version=\"1.0\"?>\n"
     "\n"
     "<?xml-stylesheet   href=\"doc.xsl\"\n"
     "   type=\"text/xsl\"   ?>\n"
     "\n"
     "<!DOCTYPE doc SYSTEM \"doc.dtd\">\n"
     "\n"
     "<doc>Hello, world!<!-- Comment 1 --></doc>\n"
     "\n"
     "<?pi-without-data     ?>\n"
     "\n"
     "<!-- Comment 2 -->\n"
     "\n"
     "<!-- Comment 3 -->\n",
     "<?xml-stylesheet href=\"doc.xsl\"\n"
     "   type=\"text/xsl\"   ?>\n"
     "<doc>Hello, world!</doc>\n"
     "<?pi-without-data?>",
     "<?xml-stylesheet href=\"doc.xsl\"\n"
     "   type=\"text/xsl\"   ?>\n"
     "<doc>Hello, world!<!-- Comment 1 --></doc>\n"
     "<?pi-without-data?>\n"
     "<!-- Comment 2 -->\n"
     "<!-- Comment 3 -->"},
    {"3.2 Whitespace in document content",
     "<doc>\n"
     "   <clean>   </clean>\n"
     "   <dirty>   A   B   </dirty>\n"
     "   <mixed>\n"
     "      A\n"
     "      <clean>   </clean>\n"
     "      B\n"
     "      <dirty>   A   B   </dirty>\n"
     "      C\n"
     "   </mixed>\n"
     "</doc>\n",
     "<doc>\n"
     "   <clean>   </clean>\n"
     "   <dirty>   A   B   </dirty>\n"
     "   <mixed>\n"
     "      A\n"
     "      <clean>   </clean>\n"
     "      B\n"
     "      <dirty>   A   B   </dirty>\n"
     "      C\n"
     "   </mixed>\n"
     "</doc>",
     ""},
    {"3.3 Start and end tags",
     "<!DOCTYPE doc [<!ATTLIST e9 attr CDATA \"default\">]>\n"
     "<doc>\n"
     "   <e1   />\n"
     "   <e2   ></e2>\n"
     "   <e3   name = \"elem3\"   id=\"elem3\"   />\n"
     "   <e4   name=\"elem4\"   id=\"elem4\"   ></e4>\n"
     "   <e5 a:attr=\"out\" b:attr=\"sorted\" attr2=\"all\" attr=\"I'm\"\n"
     "      xmlns:b=\"http://www.ietf.org\"\n"
     "      xmlns:a=\"http://www.w3.org\"\n"
     "      xmlns=\"http://example.org\"/>\n"
     "   <e6 xmlns=\"\" xmlns:a=\"http://www.w3.org\">\n"
     "      <e7 xmlns=\"http://www.ietf.org\">\n"
     "         <e8 xmlns=\"\" xmlns:a=\"http://www.w3.org\">\n"
     "            <e9 xmlns=\"\" xmlns:a=\"http://www.ietf.org\"/>\n"
     "         </e8>\n"
     "      </e7>\n"
     "   </e6>\n"
     "</doc>\n",
     "<doc>\n"
     "   <e1></e1>\n"
     "   <e2></e2>\n"
     "   <e3 id=\"elem3\" name=\"elem3\"></e3>\n"
     "   <e4 id=\"elem4\" name=\"elem4\"></e4>\n"
     "   <e5 xmlns=\"http://example.org\" xmlns:a=\"http://www.w3.org\" xmlns:b=\"http://www.ietf.org\" "
     "attr=\"I'm\" attr2=\"all\" b:attr=\"sorted\" a:attr=\"out\"></e5>\n"
     "   <e6 xmlns:a=\"http://www.w3.org\">\n"
     "      <e7 xmlns=\"http://www.ietf.org\">\n"
     "         <e8 xmlns=\"\">\n"
     "            <e9 xmlns:a=\"http://www.ietf.org\" attr=\"default\"></e9>\n"
     "         </e8>\n"
     "      </e7>\n"
     "   </e6>\n"
     "</doc>",
     ""},
    {"3.4 Character modifications and character references",
     "<!DOCTYPE doc [\n"
     "<!ATTLIST normId id ID #IMPLIED>\n"
     "<!ATTLIST normNames attr NMTOKENS #IMPLIED>\n"
     "]>\n"
     "<doc>\n"
     "   <text>First line&#x0d;&#10;Second line</text>\n"
     "   <value>&#x32;</value>\n"
     "   <compute><![CDATA[value>\"0\" && value<\"10\" ?\"valid\":\"error\"]]></compute>\n"
     "   <compute expr='value>\"0\" &amp;&amp; value&lt;\"10\" ?\"valid\":\"error\"'>valid</compute>\n"
     "   <norm attr=' &apos;   &#x20;&#13;&#xa;&#9;   &apos; '/>\n"
     "   <normNames attr='   A   &#x20;&#13;&#xa;&#9;   B   '/>\n"
     "   <normId id=' &apos;   &#x20;&#13;&#xa;&#9;   &apos; '/>\n"
     "</doc>\n",
     "<doc>\n"
     "   <text>First line&#xD;\n"
     "Second line</text>\n"
     "   <value>2</value>\n"
     "   <compute>value&gt;\"0\" &amp;&amp; value&lt;\"10\" ?\"valid\":\"error\"</compute>\n"
     "   <compute expr=\"value>&quot;0&quot; &amp;&amp; value&lt;&quot;10&quot; "
     "?&quot;valid&quot;:&quot;error&quot;\">valid</compute>\n"
     "   <norm attr=\" '    &#xD;&#xA;&#x9;   ' \"></norm>\n"
     "   <normNames attr=\"A &#xD;&#xA;&#x9; B\"></normNames>\n"
     "   <normId id=\"' &#xD;&#xA;&#x9; '\"></normId>\n"
     "</doc>",
     ""},
    {"3.6 UTF-8 encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<doc>&#169;</doc>\n",
     "<doc>\xC2\xA9</doc>", ""},
};

TEST(W3cCanonicalExamples, GiveThePublishedBytes) {
  for (const Example& example : kExamples) {
    const std::string& commented = example.withComments.empty() ? example.withoutComments : example.withComments;
    EXPECT_EQ(Canonical(example.input, xcmCanon), example.withoutComments) << example.name;
    EXPECT_EQ(Canonical(example.input, xcmCanon_v1_1), example.withoutComments) << example.name << " (1.1)";
    EXPECT_EQ(Canonical(example.input, xcmCanonComment), commented) << example.name << " with comments";
    EXPECT_EQ(Canonical(example.input, xcmCanonComment_v1_1), commented) << example.name << " with comments (1.1)";
  }
}

// Example 3.5 reads "world" from the external entity world.txt. Nothing is
// fetched, and dropping the reference would sign "Hello, !": refused.
TEST(W3cCanonicalExamples, TheExternalEntityExampleIsRefused) {
  const std::string input =
      "<!DOCTYPE doc [\n"
      "<!ATTLIST doc attrExtEnt ENTITY #IMPLIED>\n"
      "<!ENTITY ent1 \"Hello\">\n"
      "<!ENTITY ent2 SYSTEM \"world.txt\">\n"
      "<!ENTITY entExt SYSTEM \"earth.gif\" NDATA gif>\n"
      "<!NOTATION gif SYSTEM \"viewgif.exe\">\n"
      "]>\n"
      "<doc attrExtEnt=\"entExt\">\n"
      "   &ent1;, &ent2;!\n"
      "</doc>\n"
      "\n"
      "<!-- Let world.txt contain \"world\" (excluding the quotes) -->\n";
  try {
    Canonical(input, xcmCanon);
    FAIL() << "loaded";
  } catch (const EElXMLError& error) {
    EXPECT_NE(std::string(error.what()).find(
                  "entity [ent2] is external (\"world.txt\"); external entities are never read"),
              std::string::npos)
        << error.what();
  }
}

}  // namespace
}  // namespace quelvo
