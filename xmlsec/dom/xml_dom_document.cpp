/*
 * Holds a document's tree in an arena it owns and replaces: loading starts a fresh arena and runs
 * a parser that writes into it, Swap exchanges whole trees between two documents, and the Create
 * methods make detached nodes whose names, URIs and text go into the current arena. Starting empty
 * also makes the xmlns:xml attribute node holding the XML namespace URI, and each reset or swap
 * changes fChildOrderVersion.
 */
#include "xmlsec/dom/xml_dom_document.h"

#include "xmlsec/dom/internal/xml_dom_links.h"
#include "xmlsec/dom/xml_parser.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {

TElXMLDOMDocument::TElXMLDOMDocument() : TElXMLDOMContainerNode(ntDocument) { StartEmpty(); }

// The parser goes before the arena it writes into.
TElXMLDOMDocument::~TElXMLDOMDocument() { fParser.reset(); }

void TElXMLDOMDocument::LoadFromStream(TStream& stream) { LoadFromStream(stream, u"", true); }

void TElXMLDOMDocument::LoadFromStream(TStream& stream, const std::u16string& defaultEncoding, bool normalizeNEL) {
  // The old parser goes before StartEmpty frees the arena it wrote into.
  ReleaseLoadState();
  StartEmpty();
  // An empty default encoding falls back to UTF-8.
  fParser = std::make_unique<TElXMLParser>(*this, stream, defaultEncoding.empty() ? u"utf-8" : defaultEncoding,
                                           normalizeNEL);
  fParser->Parse();  // on failure the parser stays attached until the next load or save
  fParser.reset();
}

void TElXMLDOMDocument::ReleaseLoadState() { fParser.reset(); }

// Every node, text and name lives in the arena, so a new arena is a new,
// empty document; the old tree's memory goes back at once rather than when
// the document goes (a signer loads document after document into one).
void TElXMLDOMDocument::StartEmpty() {
  // Changes on each reset, as it does on each swap.
  ++fChildOrderVersion;
  // Pointers into the old arena are cleared before it is freed, so none dangles while the new one
  // is made.
  fFirstChild = nullptr;
  FXmlNS = nullptr;
  fArena.reset();
  fArena = std::make_unique<TElXMLArena>(this);
  // Each arena gets its own xmlns:xml attribute, whose one text child holds kXmlNamespaceURI.
  FXmlNS = fArena->New<TElXMLDOMAttr>(fArena->Name(u"xmlns:xml"), fArena->Uri(u""));
  TElXMLDOMLinks::AppendFast(FXmlNS, CreateTextNode(kXmlNamespaceURI));
}

void TElXMLDOMDocument::Swap(TElXMLDOMDocument& other) {
  // Parsers go first, since each writes into an arena about to change hands.
  ReleaseLoadState();
  other.ReleaseLoadState();
  std::swap(fArena, other.fArena);
  std::swap(FXmlNS, other.FXmlNS);
  std::swap(fFirstChild, other.fFirstChild);
  std::swap(FXMLVersion, other.FXMLVersion);
  std::swap(FOriginalEncoding, other.FOriginalEncoding);
  std::swap(FStandAlone, other.FStandAlone);
  std::swap(fExpandedEntityCharacters, other.fExpandedEntityCharacters);
  ++fChildOrderVersion;
  ++other.fChildOrderVersion;
  // Nodes find their document, top-level nodes their parent too, through
  // their arena block.
  fArena->SetOwner(this);
  other.fArena->SetOwner(&other);
}

TElXMLDOMElement* TElXMLDOMDocument::DocumentElement() const {
  for (TElXMLDOMNode* c = fFirstChild; c; c = c->NextSibling())
    if (c->NodeType() == ntElement) return static_cast<TElXMLDOMElement*>(c);
  return nullptr;
}

TElXMLDOMDocumentType* TElXMLDOMDocument::DocumentType() const {
  for (TElXMLDOMNode* c = fFirstChild; c; c = c->NextSibling())
    if (c->NodeType() == ntDocumentType) return static_cast<TElXMLDOMDocumentType*>(c);
  return nullptr;
}

TElXMLDOMElement* TElXMLDOMDocument::CreateElement(const std::u16string& tagName) {
  const TElXMLName* name = fArena->Name(tagName);
  // The check is on the local part of the stored name, not on tagName itself.
  if (name->Local().empty()) throw EXMLDOMSyntax("CreateElement w/ empty tag name");
  return fArena->New<TElXMLDOMElement>(name, fArena->Uri(u""));
}

TElXMLDOMElement* TElXMLDOMDocument::CreateElementNS(const std::u16string& namespaceURI,
                                                     const std::u16string& name) {
  const TElXMLName* qname = fArena->Name(name);
  if (qname->Local().empty()) throw EXMLDOMSyntax("CreateElementNS w/ empty tag name");
  return fArena->New<TElXMLDOMElement>(qname, fArena->Uri(namespaceURI));
}

TElXMLDOMText* TElXMLDOMDocument::CreateTextNode(const std::u16string& data) {
  auto* node = fArena->New<TElXMLDOMText>();
  node->fNodeValue = fArena->Store(data);
  return node;
}

TElXMLDOMComment* TElXMLDOMDocument::CreateComment(const std::u16string& data) {
  auto* node = fArena->New<TElXMLDOMComment>();
  node->fNodeValue = fArena->Store(data);
  return node;
}

TElXMLDOMCDATASection* TElXMLDOMDocument::CreateCDATASection(const std::u16string& data) {
  auto* node = fArena->New<TElXMLDOMCDATASection>();
  node->fNodeValue = fArena->Store(data);
  return node;
}

TElXMLDOMProcessingInstruction* TElXMLDOMDocument::CreateProcessingInstruction(const std::u16string& target,
                                                                               const std::u16string& data) {
  auto* node = fArena->New<TElXMLDOMProcessingInstruction>(fArena->Name(u"", target));
  // The stored text is what stands between "<?" and "?>", target included.
  node->fNodeValue = fArena->Store(data.empty() ? target : target + u" " + data);
  return node;
}

TElXMLDOMEntityReference* TElXMLDOMDocument::CreateEntityReference(const std::u16string& name) {
  std::u16string value = name;
  // A character reference name is rewritten: "#x41" stores "$41", "#65" stores "65", "#x" stores
  // "x", and "#" alone or any other name stores itself.
  if (name.size() > 2 && name[0] == u'#' && name[1] == u'x')
    value = u"$" + name.substr(2);
  else if (name.size() > 1 && name[0] == u'#')
    value = name.substr(1);
  return fArena->New<TElXMLDOMEntityReference>(fArena->Name(u"", name), fArena->Store(value));
}

TElXMLDOMAttr* TElXMLDOMDocument::CreateAttribute(const std::u16string& name) {
  return CreateAttributeNS(u"", name);
}

TElXMLDOMAttr* TElXMLDOMDocument::CreateAttributeNS(const std::u16string& namespaceURI, const std::u16string& name) {
  // A bare "xmlns" goes through the two-part Name with "xmlns" first and an empty second part,
  // rather than being split as a qualified name.
  const TElXMLName* qname = name == u"xmlns" ? fArena->Name(u"xmlns", u"") : fArena->Name(name);
  return fArena->New<TElXMLDOMAttr>(qname, fArena->Uri(namespaceURI));
}

TElXMLDOMDocumentFragment* TElXMLDOMDocument::CreateDocumentFragment() {
  return fArena->New<TElXMLDOMDocumentFragment>();
}

}  // namespace quelvo
