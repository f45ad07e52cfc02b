/*
 * Prepares and serialises a CFE document around signing: it formats the UTC signing time, inserts
 * it as a TmstFirma element, strips indentation tabs and line breaks, and turns saved documents
 * into one-line text. Stamping and indentation removal change what a digest covers, which is why
 * SignCFEUnit stamps before it signs.
 */
#include "x509cert/internal/cfe_stamp.h"

#include <cstdio>

#include "platform/ascii.h"
#include "platform/stream.h"
#include "platform/unicode.h"
#include "x509cert/funciones.h"
#include "x509cert/internal/one_line_xml.h"
#include "xmlsec/codec/xml_codec.h"
#include "xmlsec/dom/xml_dom_tree.h"

namespace quelvo {
namespace {

// Tells indentation, which is blank text beside elements, from the blank content of a leaf
// element.
bool HasChildElement(const TElXMLDOMNode* node) {
  for (TElXMLDOMNode* child = node->FirstChild(); child; child = child->NextSibling())
    if (child->NodeType() == ntElement) return true;
  return false;
}

}  // namespace

std::u16string TimestampText(const CivilTime& t) {
  char text[32];
  // Fields are zero-padded. The buffer fits the 20 characters plus terminator while every field
  // stays in its usual range, and snprintf truncates rather than overflows beyond that.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return Utf8ToUtf16(text);
}

TElXMLDOMElement* StampSigningTime(TElXMLDOMDocument& document, TElXMLDOMElement* element,
                                   const std::u16string& stamp) {
  for (TElXMLDOMNode* child = element->FirstChild(); child; child = child->NextSibling()) {
    const TElXMLDOMElement* e = child->As<TElXMLDOMElement>();
    // A TmstFirma with another prefix but the same namespace also counts as present, so no second
    // stamp is added.
    if (e && (e->TagName() == u"TmstFirma" ||
              (e->LocalName() == u"TmstFirma" && e->NamespaceURI() == element->NamespaceURI())))
      return nullptr;
  }
  const std::u16string prefix(element->Prefix());
  TElXMLDOMElement* tmst = document.CreateElementNS(
      element->NamespaceURI(), prefix.empty() ? u"TmstFirma" : prefix + u":TmstFirma");
  tmst->AppendChild(document.CreateTextNode(stamp));
  // SignCFEUnit mirrors this first-child position by inserting the same text at the start of the
  // element's content in the envelope text.
  element->InsertBefore(tmst, element->FirstChild());
  return tmst;
}

void RemoveIndentationLineBreaks(TElXMLDOMElement* root) {
  TElXMLDOMTree::Walk(
      root,
      [](TElXMLDOMNode* node) {
        if (node->NodeType() == ntText) {
          std::u16string value = node->NodeValue();
          // A blank value of a leaf element, such as a field holding only a line break, has no
          // element children and stays as content.
          if (IsXmlBlankText(value) && HasChildElement(node->ParentNode()))
            node->SetNodeValue(RemoveTabsAndLineBreaks(value));
        }
        // Descends only into elements, since text nodes have no children to visit.
        return node->NodeType() == ntElement;
      },
      [](TElXMLDOMNode*) {});
}

std::u16string OneLineWithoutDeclaration(const std::u16string& text) {
  // One copy of a text that may be as large as the envelope: the
  // declaration is cut as a view, and the trim is done in place.
  std::u16string line = OneLineXml(WithoutXmlDeclaration(text), ContentLineBreaks::kReference);
  const std::u16string_view trimmed = TrimmedView(line);
  // The trimmed start is taken as an offset into line, and resizing before erasing keeps that
  // offset valid: " <a/> " gives first 1 and size 4, hence "<a/>".
  const auto first = static_cast<std::size_t>(trimmed.data() - line.data());
  line.resize(first + trimmed.size());
  line.erase(0, first);
  return line;
}

std::u16string SaveAsUtf8Text(TElXMLDOMDocument& document, TElXMLCanonicalizationMethod method) {
  TMemoryStream stream;
  TElXMLUTF8Codec codec(&stream);
  // Without a byte-order mark, the returned text starts directly with the declaration or the root.
  codec.SetWriteBOM(false);
  document.SaveToStream(stream, method, &codec);
  return Utf8ToUtf16(stream.Data());
}

}  // namespace quelvo
