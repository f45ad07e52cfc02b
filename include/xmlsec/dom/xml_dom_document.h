// The document: owner of every node, node factories, loading from a stream
// and (with the writer) saving to one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/stream.h"
#include "xmlsec/dom/xml_dom_character_data.h"
#include "xmlsec/dom/xml_dom_document_type.h"
#include "xmlsec/dom/xml_dom_element.h"
#include "xmlsec/dom/xml_dom_node.h"

namespace quelvo {

class TElXMLCodec;
class TElXMLParser;

class TElXMLDOMDocumentFragment : public TElXMLDOMContainerNode {
 public:
  static bool IsKind(TElXMLNodeType type) { return type == ntDocumentFragment; }

 private:
  TElXMLDOMDocumentFragment() : TElXMLDOMContainerNode(ntDocumentFragment) {}
  friend class TElXMLArena;
};

class TElXMLDOMDocument : public TElXMLDOMContainerNode {
 public:
  static bool IsKind(TElXMLNodeType type) { return type == ntDocument; }

  // An empty document: version "1.0", no encoding, no standalone.
  TElXMLDOMDocument();
  ~TElXMLDOMDocument();

  // Drops the whole previous tree (its nodes are freed: pointers into it
  // do not survive a load), then reads the stream from its position to its
  // end. `defaultEncoding` names the encoding assumed without a byte order
  // mark (empty: "utf-8"); `normalizeNEL` reads CR LF and a lone CR as LF.
  // Raises EXMLDOMSyntax "XML parse error at position N (0xN): message" or
  // EElXMLEncodingError; a failed load keeps the nodes read so far.
  void LoadFromStream(TStream& stream);
  void LoadFromStream(TStream& stream, const std::u16string& defaultEncoding, bool normalizeNEL);

  // Writing (implemented with the writer). The first two write through a new
  // codec (UTF-8 for an empty charset) with a byte order mark; the third
  // through the caller's codec (UTF-8 when null), which stays the caller's.
  void SaveToStream(TStream& stream);
  void SaveToStream(TStream& stream, TElXMLCanonicalizationMethod method,
                    const std::u16string& charset);
  void SaveToStream(TStream& stream, TElXMLCanonicalizationMethod method, TElXMLCodec* encoding);

  // The first child element, or null.
  TElXMLDOMElement* DocumentElement() const;
  TElXMLDOMDocumentType* DocumentType() const;
  // The built-in attribute binding "xml" to its namespace.
  TElXMLDOMAttr* XmlNS() const { return FXmlNS; }
  const std::u16string& OriginalEncoding() const { return FOriginalEncoding; }
  const std::u16string& Version() const { return FXMLVersion; }

  // Factories: the node belongs to this document but is not in the tree.
  // Qualified names are split at the first ":".
  TElXMLDOMElement* CreateElement(const std::u16string& tagName);
  TElXMLDOMElement* CreateElementNS(const std::u16string& namespaceURI, const std::u16string& name);
  TElXMLDOMText* CreateTextNode(const std::u16string& data);
  TElXMLDOMComment* CreateComment(const std::u16string& data);
  TElXMLDOMCDATASection* CreateCDATASection(const std::u16string& data);
  TElXMLDOMProcessingInstruction* CreateProcessingInstruction(const std::u16string& target,
                                                              const std::u16string& data);
  TElXMLDOMEntityReference* CreateEntityReference(const std::u16string& name);
  TElXMLDOMAttr* CreateAttribute(const std::u16string& name);
  TElXMLDOMAttr* CreateAttributeNS(const std::u16string& namespaceURI, const std::u16string& name);
  TElXMLDOMDocumentFragment* CreateDocumentFragment();

  TElXMLArena& Arena() { return *fArena; }
  const TElXMLArena& Arena() const { return *fArena; }
  // Characters that the entity references of the last load expand to, and
  // the declared attribute defaults its elements get when written, together
  // (held within the parser's budget).
  std::size_t ExpandedEntityCharacters() const { return fExpandedEntityCharacters; }
  // Drops what a failed load left attached (input codec and parser).
  void ReleaseLoadState();
  // Exchanges the whole content (nodes, their memory, declaration values)
  // with `other`; nothing is copied.
  void Swap(TElXMLDOMDocument& other);
  // Changes whenever a child is inserted before another or removed, or the
  // tree is replaced, anywhere in the document; appending leaves it. Views
  // that remember positions check it.
  std::uint32_t ChildOrderVersion() const { return fChildOrderVersion; }

  // Declaration values: the declared version ("1.0" in a new document, empty
  // when the input had no declaration), the encoding name exactly as
  // declared (empty when none) and standalone (-1 none, 0 "no", 1 "yes").
  std::u16string FXMLVersion = u"1.0";
  std::u16string FOriginalEncoding;
  std::int32_t FStandAlone = -1;

 private:
  // Frees every node and starts a new arena holding only the "xml" binding.
  void StartEmpty();

  std::unique_ptr<TElXMLArena> fArena;
  TElXMLDOMAttr* FXmlNS = nullptr;
  std::unique_ptr<TElXMLParser> fParser;  // only while loading, or after a failed load
  std::size_t fExpandedEntityCharacters = 0;
  std::uint32_t fChildOrderVersion = 0;

  friend class TElXMLParser;
  friend class TElXMLDOMLinks;
};

}  // namespace quelvo
