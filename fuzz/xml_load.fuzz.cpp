// Feeds arbitrary bytes to LoadFromStream, then writes whatever tree came
// out (a complete one, or the part read before an error) plainly and
// canonically. Errors must surface as the engine's exceptions, nothing else.
// The first byte chooses the default encoding and line-end normalisation.
// No input may make the parser produce more than its entity expansion
// budget beyond the input itself: the tree's character data is counted.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/exception.h"
#include "platform/stream.h"
#include "xmlsec/dom/xml_dom.h"
#include "xmlsec/dom/xml_parser.h"

namespace {

// Characters of text, CDATA, comments, instructions and attribute values.
std::size_t TreeCharacters(const quelvo::TElXMLDOMNode* node) {
  using namespace quelvo;
  std::size_t count = 0;
  for (const TElXMLDOMNode* n = node; n;) {
    if (n->NodeType() == ntText || n->NodeType() == ntCDATASection || n->NodeType() == ntComment ||
        n->NodeType() == ntProcessingInstruction)
      count += n->As<TElXMLDOMCharacterData>()->DataUtf8().size();
    if (auto* e = n->As<TElXMLDOMElement>())
      for (const TElXMLDOMNode* a = e->FirstAttribute(); a; a = a->NextSibling())
        for (const TElXMLDOMNode* v = a->FirstChild(); v; v = v->NextSibling())
          if (v->NodeType() == ntText) count += v->As<TElXMLDOMCharacterData>()->DataUtf8().size();
    if (n->FirstChild() && n->NodeType() != ntAttribute) {
      n = n->FirstChild();
      continue;
    }
    while (n && n != node && !n->NextSibling()) n = n->ParentNode();
    if (!n || n == node) break;
    n = n->NextSibling();
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quelvo;
  if (size == 0) return 0;
  static const char16_t* const kEncodings[] = {u"", u"UTF-8", u"ISO-8859-1", u"windows-1252", u"utf-16"};
  const std::uint8_t selector = data[0];
  TMemoryStream input(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  TElXMLDOMDocument doc;
  try {
    doc.LoadFromStream(input, kEncodings[selector % 5], (selector & 0x80) == 0);
  } catch (const Exception&) {
  }
  const std::size_t budget = TElXMLParser::ExpansionBudget(static_cast<std::int64_t>(size - 1));
  if (doc.ExpandedEntityCharacters() > budget) __builtin_trap();
  if (TreeCharacters(&doc) > size - 1 + budget) __builtin_trap();
  for (TElXMLCanonicalizationMethod method : {xcmNone, xcmCanon, xcmCanonComment_v1_1}) {
    try {
      TMemoryStream output;
      doc.SaveToStream(output, method, u"");
    } catch (const Exception&) {
    }
  }
  if (TElXMLDOMElement* root = doc.DocumentElement()) {
    try {
      root->GetOuterXMLCanonical(xcmCanon);
    } catch (const Exception&) {
    }
  }
  return 0;
}
