// TX509Signer::SignXmlEFact and SignXmlDGI: the signing of the Uruguayan
// tax authority's CFE documents and submission envelopes.
#include <cstdio>

#include "platform/unicode.h"
#include "x509cert/internal/one_line_xml.h"
#include "x509cert/x509_signer.h"
#include "xmlsec/dom/xml_dom_tree.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

bool IsBlank(std::u16string_view text) {
  for (char16_t c : text)
    if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') return false;
  return true;
}

TElXMLDOMElement* FirstChildElement(const TElXMLDOMNode* node) {
  for (TElXMLDOMNode* child = node->FirstChild(); child; child = child->NextSibling())
    if (TElXMLDOMElement* element = child->As<TElXMLDOMElement>()) return element;
  return nullptr;
}

bool HasChildElement(const TElXMLDOMNode* node) { return FirstChildElement(node) != nullptr; }

std::u16string TimestampText(const CivilTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return Utf8ToUtf16(text);
}

// Inserts "TmstFirma" with `stamp` as the first child of `element`, in the
// element's namespace and with its prefix, unless it has one already.
void StampSigningTime(TElXMLDOMDocument& document, TElXMLDOMElement* element,
                      const std::u16string& stamp) {
  for (TElXMLDOMNode* child = element->FirstChild(); child; child = child->NextSibling()) {
    const TElXMLDOMElement* e = child->As<TElXMLDOMElement>();
    if (e && (e->TagName() == u"TmstFirma" ||
              (e->LocalName() == u"TmstFirma" && e->NamespaceURI() == element->NamespaceURI())))
      return;
  }
  const std::u16string& prefix = element->Prefix();
  TElXMLDOMElement* tmst = document.CreateElementNS(
      element->NamespaceURI(), prefix.empty() ? u"TmstFirma" : prefix + u":TmstFirma");
  tmst->AppendChild(document.CreateTextNode(stamp));
  element->InsertBefore(tmst, element->FirstChild());
}

// Tabs and line breaks of the white space that indents elements (blank text
// beside element siblings) go before signing, so that the one-line text
// returned is the text that was signed. Line breaks that are content stay.
void RemoveIndentationLineBreaks(TElXMLDOMElement* root) {
  TElXMLDOMTree::Walk(
      root,
      [](TElXMLDOMNode* node) {
        if (node->NodeType() == ntText) {
          std::u16string value = node->NodeValue();
          if (IsBlank(value) && HasChildElement(node->ParentNode()))
            node->SetNodeValue(RemoveTabsAndLineBreaks(value));
        }
        return node->NodeType() == ntElement;
      },
      [](TElXMLDOMNode*) {});
}

// The formatting hook breaks long base64 values into lines; the one-line
// result carries them unbroken (nothing of the signature's own text is
// covered by its digests).
void UnwrapBase64(TElXMLDOMElement* signature) {
  if (!signature) return;
  TElXMLDOMTree::Walk(
      signature,
      [](TElXMLDOMNode* node) {
        if (node->NodeType() == ntText) {
          std::u16string value = node->NodeValue();
          if (value.find(u'\n') != std::u16string::npos) node->SetNodeValue(RemoveTabsAndLineBreaks(value));
        }
        return node->NodeType() == ntElement;
      },
      [](TElXMLDOMNode*) {});
}

std::u16string OneLineWithoutDeclaration(const std::u16string& text) {
  return TrimText(OneLineXml(TX509Signer::StripXmlDeclaration(text), ContentLineBreaks::kReference));
}

// Writes `document` through a UTF-8 codec without byte-order mark.
std::u16string SaveAsUtf8Text(TElXMLDOMDocument& document, TElXMLCanonicalizationMethod method) {
  TMemoryStream stream;
  TElXMLUTF8Codec codec(&stream);
  codec.SetWriteBOM(false);
  document.SaveToStream(stream, method, &codec);
  return Utf8ToUtf16(stream.Data());
}

// Hands the signed text back to the caller's component.
void ReloadComponent(TXMLDocument& xml, const std::u16string& text) {
  xml.SetActive(false);
  xml.ClearLines();
  xml.AddLine(text);
  xml.SetActive(true);
}

// A real round trip through the component's bytes: the caller's component
// stays as it was when signing fails, and a declared single-byte encoding
// turns the characters it lacks into references, which the plain form of
// the answer then keeps.
void LoadEngineDocument(TXMLDocument& xml, TElXMLDOMDocument& document) {
  TMemoryStream stream;
  xml.SaveToStream(stream);
  stream.SetPosition(0);
  document.LoadFromStream(stream, u"utf-8", true);
}

}  // namespace

TElXMLDOMElement* TX509Signer::FindCFENode(const TElXMLDOMDocument& document) {
  TElXMLDOMElement* root = document.DocumentElement();
  TElXMLDOMElement* found = root;
  for (TElXMLDOMNode* child = root->FirstChild(); child; child = child->NextSibling())
    if (child->NodeType() == ntElement && child->NodeName() == u"CFE") found = child->As<TElXMLDOMElement>();
  return found;
}

std::u16string TX509Signer::SignNodeAsOneLine(TXMLDocument& xml, TElXMLDOMElement* node,
                                              TElXMLCanonicalizationMethod output) {
  std::unique_ptr<TElXMLSigner> generator = MakeGenerator();
  TElXMLReferenceList references;
  PrepareDocumentReference(*generator, references, node);
  generator->GenerateSignature();
  generator->Signature().SetSignaturePrefix(u"");
  generator->Save(node);
  UnwrapBase64(generator->Signature().XMLElement());

  std::u16string text = SaveAsUtf8Text(FXMLDocument, output);
  ReloadComponent(xml, text);
  return OneLineWithoutDeclaration(text);
}

std::u16string TX509Signer::SignXmlEFact(TXMLDocument& xml) {
  if (!xml.Active()) xml.SetActive(true);
  if (FindSignatureNode(xml.DocumentElement())) return xml.Text();

  LoadEngineDocument(xml, FXMLDocument);
  TElXMLDOMElement* root = FXMLDocument.DocumentElement();
  if (!root) throw EElXMLSecurityError("No XML element available.");
  // White space and comments before the first element are not the element
  // the rule is about.
  TElXMLDOMElement* first = FirstChildElement(root);
  if (!first)
    throw EElXMLSecurityError("The document element has no child element: there is no CFE to stamp and sign.");
  if (first->TagName() != u"Caratula") StampSigningTime(FXMLDocument, first, TimestampText(UtcClock()));
  RemoveIndentationLineBreaks(root);

  return SignNodeAsOneLine(xml, FindCFENode(FXMLDocument), xcmNone);
}

std::u16string TX509Signer::SignXmlDGI(TXMLDocument& xml) {
  std::u16string flat = OneLineXml(xml.Text(), ContentLineBreaks::kDelete);
  xml.SetActive(false);
  xml.SetParseOptions(TXMLDocument::poPreserveWhiteSpace);
  xml.ClearLines();
  xml.AddLine(flat);
  xml.SetActive(true);
  xml.SetEncoding(u"utf-8");

  // The component holds the flattened document now and gets the signed one
  // back, so its tree can go to the engine: written as UTF-8, it would read
  // back as the same tree.
  xml.HandOverTree(FXMLDocument);
  TElXMLDOMElement* root = FXMLDocument.DocumentElement();
  if (!root) throw EElXMLSecurityError("No XML element available.");
  return SignNodeAsOneLine(xml, root, xcmCanon);
}

}  // namespace quelvo
