#include <gtest/gtest.h>

#include "x509cert/funciones.h"
#include "x509cert/x509_signer.h"

namespace quelvo {
namespace {

struct Case {
  std::u16string in;
  std::u16string out;
};

TEST(TextTransforms, EscXmlFirmaIsoReferencesLatin1UpperHalfOnly) {
  const Case cases[] = {
      {u"A\u00F1o \u00BD \u2013 \u20AC", u"A&#241;o &#189; \u2013 \u20AC"},
      {u"\u00A1\u00FF", u"&#161;&#255;"},
      // Soft hyphen, no-break space, C1 controls, markup and "&" stay.
      {u"\u00AD\u00A0\u0080\u009F a & b <c d=\"'\">", u"\u00AD\u00A0\u0080\u009F a & b <c d=\"'\">"},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(TX509Signer::EscXmlFirmaIso(c.in), c.out);
}

TEST(TextTransforms, AsciiFoldAppliesItsStepsInOrder) {
  const Case cases[] = {
      {u"Pe\u00F1a & C\u00EDa <S.A.>", u"Pena &amp; Cia S.A."},
      {u"\u00C1\u00C9\u00CD\u00D3\u00DA\u00E1\u00E9\u00ED\u00F3\u00FA\u00D1\u00F1", u"AEIOUaeiouNn"},
      // UTF-8 read as Windows-1252: four letters repaired, other lead bytes become "A".
      {u"Mu\u00C3\u00B1oz", u"Munoz"},
      {u"\u00C3\u2018u", u"Nu"},
      {u"\u00C3\u00B3 \u00C3\u00AD", u"o i"},
      {u"\u00C3\u00A1rbol", u"Arbol"},
      {u"\u00C3\u00C3\u00B3", u"Ao"},
      // A deleted "<" joins a pair before the repair; a deleted line break does not.
      {u"\u00C3<\u00B1", u"n"},
      {u"\u00C3\n\u00B1", u"A"},
      {u"M\u00FCller", u"Mller"},
      {u"uno\r\ndos", u"unodos"},
      {u"\u0080\u0081\u0082\u008A\u008B\u00FF\u0100\u2018", u"\u0080\u0082\u008A\u0100\u2018"},
      // The trim comes after the deletions.
      {u" \t\u00C1rbol \u00FF", u"Arbol"},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(AsciiFold(c.in, 0), c.out);
}

TEST(TextTransforms, AsciiFoldCutsBeforeTrimming) {
  EXPECT_EQ(AsciiFold(u"  abcdefg", 5), u"abc");
  EXPECT_EQ(AsciiFold(u"a&b", 3), u"a&a");  // the cut may split an escape
  EXPECT_EQ(AsciiFold(u"abc", 10), u"abc");
  EXPECT_EQ(AsciiFold(u"abc", -1), u"abc");
}

TEST(TextTransforms, AsciiFoldXmlKeepsMarkupAndEscapesEveryAmpersand) {
  const Case cases[] = {
      {u"\u00C1RBOL & \u00E1rbol\u00B4", u"ARBOL &amp; arbol"},
      {u"<a>x</a>", u"<a>x</a>"},
      {u"&amp;", u"&amp;amp;"},
      {u"\u00D1and\u00FA\r\n\u00FC", u"Nandu"},
      {u"  \u0080\u008A\u2018\t  ", u"  \u0080\u008A\u2018\t  "},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(AsciiFoldXml(c.in), c.out);
}

TEST(TextTransforms, RemoveTabsAndLineBreaksKeepsOtherBlanks) {
  EXPECT_EQ(RemoveTabsAndLineBreaks(u"\ta\r\nb\n\r c\t\u000B"), u"ab c\u000B");
  EXPECT_EQ(RemoveTabsAndLineBreaks(u""), u"");
}

}  // namespace
}  // namespace quelvo
