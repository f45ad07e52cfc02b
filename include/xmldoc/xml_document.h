// The XML document component that callers hand documents in: text lines that,
// once activated, are parsed into a document whose nodes can be looked at,
// removed, and written back as text or to a stream.
//
// It is a view over the engine's document: the engine's parser reads the
// text (kept as UTF-8) into the engine's tree and records where each node
// stood in it.
// Writing reproduces the markup of every node as it was read (quotes,
// references, line breaks inside tags) from the kept text, less the
// white-space-only text that parsing without white-space preservation
// drops; nodes added or changed here are written from the tree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/exception.h"
#include "platform/stream.h"

namespace quelvo {

class TElXMLDOMDocument;
class TElXMLDOMElement;
class TElXMLDOMNode;
class TElXMLSourceSpans;

enum class TXMLNodeType { Element, Text, CData, Comment, ProcessingInstruction, DocumentType };

// A document that does not parse: the reason, the line and the start of the
// line's text, as "reason\r\nLine: N\r\ntext".
QUELVO_EXCEPTION(EDOMParseError, Exception);
// Operations that need an active document, and encodings it cannot write.
QUELVO_EXCEPTION(EXMLDocError, Exception);

class TXMLDocument;

// An attribute of an element: its qualified name as written and its value as
// the parser delivers it (references resolved, literal white space turned
// into spaces).
struct TXMLAttribute {
  std::u16string Name;
  std::u16string Value;
};

// A node of an active TXMLDocument; valid until the document is parsed anew.
class TXMLNode {
 public:
  TXMLNodeType NodeType() const;
  // The qualified name of an element or the target of an instruction;
  // "#text", "#cdata-section", "#comment" for the others.
  std::u16string NodeName() const;
  // The node written out, as the document would write it.
  std::u16string Xml() const;
  // Child nodes in order (elements only have children).
  std::vector<TXMLNode> ChildNodes() const;
  // Removes `child` with its subtree from this node's children.
  void RemoveChild(const TXMLNode& child);

  // The attributes of an element in document order, namespace declarations
  // included; none for other nodes.
  std::vector<TXMLAttribute> Attributes() const;
  // The namespace of an element's name: the one its prefix (or, without a
  // prefix, the default declaration) is bound to in scope; empty for none.
  std::u16string NamespaceURI() const;
  // The text of a text node (references resolved, line ends as LF), CDATA
  // section, comment or instruction; empty for elements.
  std::u16string NodeValue() const;

  // Appends a new empty element named `name` (qualified) in `namespaceURI` as
  // the last child of this element. It gets an xmlns declaration of its
  // prefix when the namespace in scope here differs. EXMLDocError when this
  // node is no element or a prefixed name has no namespace.
  TXMLNode AddChild(std::u16string_view name, std::u16string_view namespaceURI);
  // Sets the value of the attribute `name` of this element, appending the
  // attribute when there is none of that name.
  void SetAttribute(std::u16string_view name, std::u16string_view value);
  // Appends a text node holding `text` to this element.
  void AppendText(std::u16string_view text);

  bool operator==(const TXMLNode&) const = default;

 private:
  friend class TXMLDocument;
  // A text node is a run of the tree's text and reference nodes; `node` is
  // its first one.
  TXMLNode(TXMLDocument* document, TElXMLDOMNode* node) : document_(document), node_(node) {}
  // The element `node_` is, or EXMLDocError with `what`.
  TElXMLDOMElement& RequireElement(const char* what) const;
  TXMLDocument* document_;
  TElXMLDOMNode* node_;
};

// The text of a document's bytes as an XML reader decodes them: by
// byte-order mark, else the declared encoding, else UTF-8. Raises
// EDOMParseError for bytes that are not in that encoding, or an encoding
// this build lacks.
std::u16string DecodeXmlText(std::string_view bytes);

class TXMLDocument {
 public:
  enum ParseOption : unsigned { poPreserveWhiteSpace = 1 };

  TXMLDocument();
  ~TXMLDocument();
  TXMLDocument(const TXMLDocument&) = delete;
  TXMLDocument& operator=(const TXMLDocument&) = delete;

  // Lines, kept as their text form. Changing them deactivates nothing: they
  // are parsed on activation. A line may itself hold line breaks.
  void ClearLines();
  void AddLine(std::u16string_view line);
  // Reads lines from the rest of `stream`: UTF-8 or UTF-16 by a byte-order
  // mark (dropped), otherwise the encoding the XML declaration names when
  // this build knows it (ISO-8859-1 read as windows-1252, as browsers do),
  // otherwise `fallback_encoding` when it names UTF-8 or a known single-byte
  // charset, otherwise the host's ANSI code page (also for UTF-8 text that is
  // not UTF-8); split at CR LF, lone CR and lone LF.
  //
  // With `refuse_malformed`, text is never read other than it came: UTF-8
  // (by mark, declaration or fallback) that is not UTF-8, and UTF-16 with a
  // lone surrogate, raise EEncodingError naming the byte offset instead.
  void LoadLinesFromStream(TStream& stream, std::string_view fallback_encoding = {},
                           bool refuse_malformed = false);
  // The same from `bytes`, which become the lines without a copy when they
  // are UTF-8 already (room to spare in them spares a copy when lone line
  // breaks become CR LF).
  void LoadLinesFromBytes(std::string bytes, std::string_view fallback_encoding = {},
                          bool refuse_malformed = false);
  // Reads lines from the rest of `stream` decoded as LoadFromStream decodes
  // a document (byte-order mark, else declaration, else UTF-8), raising
  // EDOMParseError as it does; split as above.
  void LoadLinesAsXml(TStream& stream);
  void LoadLinesAsXml(std::string bytes);

  unsigned ParseOptions() const { return parse_options_; }
  void SetParseOptions(unsigned options) { parse_options_ = options; }

  bool Active() const { return active_; }
  // Activating parses the lines joined by CR LF (each one followed by CR LF)
  // and raises EDOMParseError when they are no XML document.
  void SetActive(bool active);

  // The text form: while active, the document's own serialisation replaces
  // the lines first; then every line followed by CR LF.
  std::u16string Text();

  // Deactivates, makes the text form the one line, and activates again with
  // `options`. Parsing the document's own serialisation gives the document
  // it already has unless white space it kept is now to be dropped, so
  // otherwise only the options change.
  void ReparseOwnText(unsigned options);
  // Deactivates and drops the lines and the parsed document.
  void Release();

  // Replaces the XML declaration (or inserts one as the first node) with
  // version, `encoding` and standalone; version "1.0" when there was none.
  void SetEncoding(std::u16string_view encoding);
  // The encoding the declaration names, or empty.
  std::u16string Encoding() const;

  // The document element and the document's children.
  TXMLNode DocumentElement();
  std::vector<TXMLNode> ChildNodes();

  // The document written out as one text, as SaveToStream writes it before
  // encoding (line breaks as read).
  std::u16string Xml() const;
  // Writes the document in the encoding its declaration names (UTF-8 when it
  // names none); characters that encoding cannot hold are written as numeric
  // character references in text and attribute values.
  void SaveToStream(TStream& stream);
  // Reads a document from the rest of `stream`, detecting its encoding by
  // byte-order mark or declaration (UTF-8 by default), and activates it.
  void LoadFromStream(TStream& stream);

  // Gives the parsed tree to `engine` in place of what it held, as loading
  // this document's text form (Xml()) with line-end normalisation would give
  // it, the declaration's version, encoding and standalone values included,
  // and releases this document. Returns the length in UTF-8 bytes of the
  // text the tree was read from, a measure of what writing it takes.
  std::size_t HandOverTree(TElXMLDOMDocument& engine);

 private:
  friend class TXMLNode;
  static constexpr std::uint32_t kNoSpan = 0xFFFFFFFF;

  void Parse(std::string text);
  void RequireActive() const;
  // Where a node of the tree stood in the parsed text: the index of its
  // span, or kNoSpan for nodes made here or by an entity's replacement text.
  std::uint32_t SpanOf(const TElXMLDOMNode* node) const;
  // The span after `span` and its descendants'.
  std::uint32_t NextSpan(std::uint32_t span) const;
  // The span of `child` among the spans of its parent's original children
  // from `*from` on (advanced past it), or kNoSpan.
  std::uint32_t ChildSpan(const TElXMLDOMNode* child, std::uint32_t* from, std::uint32_t limit) const;
  // Marks `node` and its ancestors as no longer written as read.
  void MarkChanged(const TElXMLDOMNode* node);
  template <class Sink>
  void WriteNode(const TElXMLDOMNode* node, std::uint32_t span, Sink& sink) const;
  template <class Sink>
  void WriteDocument(Sink& sink) const;
  // The start tag as it stands now: rewritten, or as read.
  std::string_view StartTag(const TElXMLDOMNode* element, std::uint32_t span) const;
  // The serialisation, in the stored form of text.
  std::string Serialise() const;
  // The serialisation in its text form: every line break as CR LF, and one
  // after the last line.
  std::string SerialiseAsLines() const;
  std::u16string DeclarationValue(std::string_view name) const;
  std::vector<TXMLNode> ChildrenOf(TElXMLDOMNode* parent);

  // Text is kept as UTF-8 (see stored_text.h).
  std::string lines_;           // every line followed by CR LF
  bool lines_in_text_ = false;  // the lines are text_ itself (moved there to parse)
  unsigned parse_options_ = 0;
  bool active_ = false;
  std::string text_;            // what was parsed; spans index its bytes
  std::unique_ptr<TElXMLDOMDocument> tree_;
  std::unique_ptr<TElXMLSourceSpans> spans_;  // of the parsed text's nodes, in document order
  bool kept_white_space_ = false;  // parsed with white space preserved
  std::string declaration_;        // the XML declaration as it is written, or empty
  std::unordered_set<const TElXMLDOMNode*> changed_;  // few: what the node operations touched
  std::unordered_map<const TElXMLDOMNode*, std::string> start_tags_;  // rewritten by SetAttribute
};

}  // namespace quelvo
