// TXMLNode over the engine's tree, and the writing of the document: nodes as
// they were read are slices of the parsed text, nodes added or changed here
// are written from the tree.
#include <algorithm>

#include "platform/ascii.h"
#include "platform/unicode.h"
#include "xmldoc/stored_text.h"
#include "xmldoc/xml_document.h"
#include "xmlsec/dom/xml_dom_builder.h"
#include "xmlsec/dom/xml_entity_text.h"
#include "xmlsec/dom/xml_parser.h"
#include "xmlsec/dom/xml_source_spans.h"

namespace quelvo {
namespace {

// Text and references next to each other make one text node of the component.
bool IsTextPart(const TElXMLDOMNode* node) {
  // Null counts as no part, so callers may pass the NextSibling() of a last child and end a run
  // there.
  return node && (node->NodeType() == ntText || node->NodeType() == ntEntityReference);
}

// One attribute of a start tag, as spans of its markup.
struct AttributeSpan {
  // A view into the scanned tag, so it is only valid while that tag's text is.
  std::string_view name;
  // Offsets into the tag: in <a x='1'> they are 6 and 7, around the 1.
  std::size_t value_begin, value_end;  // between the quotes
};

// The attributes of a well-formed start tag ("<name ...>" or "<name .../>")
// in stored text; every delimiter is ASCII.
std::vector<AttributeSpan> ScanAttributes(std::string_view tag) {
  std::vector<AttributeSpan> spans;
  // Starts past the '<' and skips the element name.
  std::size_t i = 1;
  while (i < tag.size() && !IsXmlBlank(tag[i]) && tag[i] != '/' && tag[i] != '>') ++i;
  for (;;) {
    while (i < tag.size() && IsXmlBlank(tag[i])) ++i;
    // A '/' or '>' where a name would start ends the tag; a '>' inside a value is never seen here,
    // because values are jumped over from quote to quote.
    if (i >= tag.size() || tag[i] == '/' || tag[i] == '>') return spans;
    std::size_t name_begin = i;
    while (i < tag.size() && !IsXmlBlank(tag[i]) && tag[i] != '=') ++i;
    std::string_view name = tag.substr(name_begin, i - name_begin);
    // Jumps over the '=' and any blanks to the opening quote, single or double.
    i = tag.find_first_of("\"'", i);
    if (i == std::string_view::npos) return spans;
    // The value ends at the next copy of the same quote character; a tag cut short yields the
    // attributes found so far.
    std::size_t close = tag.find(tag[i], i + 1);
    if (close == std::string_view::npos) return spans;
    spans.push_back({name, i + 1, close});
    i = close + 1;
  }
}

// Markup for character data or an attribute value that parses back to
// exactly `text`: references for the markup characters, and for the white
// space that parsing would otherwise turn into something else.
std::u16string EscapeMarkup(std::u16string_view text, bool in_attribute) {
  std::u16string out;
  out.reserve(text.size() + 16);
  for (char16_t c : text) {
    // '&' and '<' are always references, and '>' too, so no "]]>" can appear. Quotes are
    // references only inside an attribute value. CR is always a reference because parsing turns a
    // literal CR into a line feed. Tab and LF would be read as spaces in an attribute value, so
    // there they are references; in character data they stay literal.
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'"': out += in_attribute ? u"&quot;" : u"\""; break;
      case u'\'': out += in_attribute ? u"&apos;" : u"'"; break;
      case u'\r': out += u"&#13;"; break;
      case u'\t': out += in_attribute ? u"&#9;" : u"\t"; break;
      case u'\n': out += in_attribute ? u"&#10;" : u"\n"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::u16string_view PrefixOf(std::u16string_view name) {
  // Everything before the first colon: "p:a" gives "p", and "a" gives an empty view, which callers
  // treat as the default namespace.
  std::size_t colon = name.find(u':');
  return colon == std::u16string_view::npos ? std::u16string_view() : name.substr(0, colon);
}

// An attribute's name as written: the engine names the default namespace
// declaration "xmlns:".
std::u16string AttributeName(const TElXMLDOMAttr& attr) {
  // Every other attribute, namespace declarations included, keeps the engine's node name with its
  // prefix.
  return attr.IsNamespaceDeclaration() && attr.Name().Local().empty() ? u"xmlns" : std::u16string(attr.NodeName());
}

// An attribute's value as the parser delivers it: references give their
// characters and literal white space reads as spaces. A value set by
// program is the value as given.
std::u16string AttributeValue(const TElXMLDOMAttr& attr) {
  if (attr.Specified()) return attr.NodeValue();
  std::u16string value;
  for (TElXMLDOMNode* c = attr.FirstChild(); c; c = c->NextSibling()) {
    // References add their replacement text untouched. Only the characters just appended from
    // literal text, from `from` on, have their blanks turned into spaces, so white space that
    // comes from a reference keeps its character.
    if (auto* ref = c->As<TElXMLDOMEntityReference>()) {
      AppendEntityText(*ref, value);
    } else if (auto* text = c->As<TElXMLDOMCharacterData>()) {
      const std::size_t from = value.size();
      text->StoredData().AppendTo(value);
      for (std::size_t i = from; i < value.size(); ++i)
        if (IsXmlBlank(value[i])) value[i] = u' ';
    }
  }
  return value;
}

// The namespace bound to `prefix` ("" for the default one) at `element`.
std::u16string NamespaceInScope(const TElXMLDOMElement* element, std::u16string_view prefix) {
  // The xml prefix is bound without any declaration.
  if (prefix == u"xml") return kXmlNamespaceURI;
  // Walks from the element outwards through its element ancestors, so the innermost declaration of
  // the prefix wins. The default declaration matches the empty prefix because its local name is
  // empty.
  for (const TElXMLDOMNode* e = element; e && e->NodeType() == ntElement; e = e->ParentNode())
    for (TElXMLDOMAttr* a = static_cast<const TElXMLDOMElement*>(e)->FirstAttribute(); a;
         a = static_cast<TElXMLDOMAttr*>(a->NextSibling()))
      if (a->IsNamespaceDeclaration() && a->Name().Local() == prefix) return AttributeValue(*a);
  // Unbound gives the empty string, the same as an undeclared default namespace or one declared
  // empty.
  return {};
}

// A node made here or by a replacement text, written from the tree.
std::u16string GeneratedMarkup(const TElXMLDOMNode* node) {
  // Only the listed node types give markup; any other, such as a document type, gives an empty
  // string and so writes nothing.
  switch (node->NodeType()) {
    // Written from the DOM data, not the stored form, with the character-data escapes.
    case ntText: return EscapeMarkup(node->As<TElXMLDOMCharacterData>()->Data(), false);
    case ntEntityReference: return u"&" + std::u16string(node->NodeName()) + u";";
    case ntCDATASection: return u"<![CDATA[" + node->NodeValue() + u"]]>";
    case ntComment: return u"<!--" + node->NodeValue() + u"-->";
    case ntProcessingInstruction: return u"<?" + node->NodeValue() + u"?>";
    case ntElement: {
      auto* element = node->As<TElXMLDOMElement>();
      std::u16string tag = u"<" + std::u16string(element->TagName());
      for (TElXMLDOMAttr* a = element->FirstAttribute(); a; a = static_cast<TElXMLDOMAttr*>(a->NextSibling()))
        tag += u" " + AttributeName(*a) + u"=\"" + EscapeMarkup(AttributeValue(*a), true) + u"\"";
      return tag;  // the caller closes it
    }
    default: return {};
  }
}

}  // namespace

// ---- spans ----

std::uint32_t TXMLDocument::NextSpan(std::uint32_t span) const {
  // The span just past `span` and all of its descendants' spans, so stepping by it visits siblings
  // only.
  return static_cast<std::uint32_t>(spans_->Next(span));
}

std::uint32_t TXMLDocument::ChildSpan(const TElXMLDOMNode* child, std::uint32_t* from, std::uint32_t limit) const {
  const TElXMLSourceSpans& spans = *spans_;
  // Searches the siblings at one level, in order, from *from up to limit. On a match *from moves
  // past it, so siblings looked up in document order never rescan earlier ones. A node added here
  // has no span and leaves *from as it was.
  for (std::uint32_t j = *from; j < limit; j = NextSpan(j)) {
    if (spans[j].node == child) {
      *from = NextSpan(j);
      return j;
    }
  }
  return kNoSpan;
}

std::uint32_t TXMLDocument::SpanOf(const TElXMLDOMNode* node) const {
  // The path from the node up to, but not including, the document node.
  std::vector<const TElXMLDOMNode*> path;
  const TElXMLDOMNode* n = node;
  for (; n && n != tree_.get(); n = n->ParentNode()) path.push_back(n);
  // No document node was reached, so the node is detached from this tree, for instance after
  // RemoveChild.
  if (!n) return kNoSpan;
  std::uint32_t from = 0, limit = static_cast<std::uint32_t>(spans_->size()), found = kNoSpan;
  // Descends from the top level; each step searches one parent's children, which lie between the
  // parent's span + 1 and the span after its subtree. The document node itself has an empty path
  // and gives kNoSpan. A node under one added here gives kNoSpan too, because the search for that
  // ancestor fails.
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    found = ChildSpan(*it, &from, limit);
    if (found == kNoSpan) return kNoSpan;
    from = found + 1;
    limit = NextSpan(found);
  }
  return found;
}

void TXMLDocument::MarkChanged(const TElXMLDOMNode* node) {
  // Marks the node and every ancestor below the document node, so changed_ always holds the
  // ancestors of everything in it. An element in it is written from the tree rather than copied as
  // read.
  for (; node && node != tree_.get(); node = node->ParentNode())
    if (!changed_.insert(node).second) return;  // its ancestors are marked already
}

std::string_view TXMLDocument::StartTag(const TElXMLDOMNode* element, std::uint32_t span) const {
  // A start tag rewritten by SetAttribute comes first, so repeated calls build on each other.
  auto rewritten = start_tags_.find(element);
  if (rewritten != start_tags_.end()) return rewritten->second;
  const TElXMLSourceSpan& s = (*spans_)[span];
  const std::string_view text(text_);
  // As read, from its '<' up to where its content begins.
  return text.substr(s.begin, SpanContentBegin(s, text) - s.begin);
}

// ---- writing ----

template <class Sink>
void TXMLDocument::WriteNode(const TElXMLDOMNode* root, std::uint32_t root_span, Sink& sink) const {
  const std::string_view text(text_);
  auto slice = [&](std::uint32_t begin, std::uint32_t end) { sink(text.substr(begin, end - begin)); };
  struct Open {
    const TElXMLDOMNode* element;
    std::uint32_t span;
    std::uint32_t cursor;          // where its children's spans are looked for
    std::uint32_t limit;           // the span after its subtree's
    const TElXMLDOMNode* next;     // the next child to write
    bool closed_by_name;           // no end tag as read: "</name>" closes it
  };
  // A stack of elements whose start tags are written and whose children are still to come, so deep
  // trees are written without recursion.
  std::vector<Open> open;
  // Writes the node, or its start tag when its children follow.
  auto emit = [&](const TElXMLDOMNode* node, std::uint32_t span) {
    const bool element = node->NodeType() == ntElement;
    // A node is copied as read when it has a span and is not an element, or when it is an element
    // not in changed_ and white space was kept. Otherwise an element is rebuilt from its start
    // tag, its children and its end tag.
    if (span != kNoSpan && (!element || (kept_white_space_ && !changed_.count(node)))) {
      slice((*spans_)[span].begin, (*spans_)[span].end);
      return;
    }
    if (!element) {
      // A non-element with no span is written from the tree.
      sink(StoredText(GeneratedMarkup(node)));
      return;
    }
    std::string generated;
    std::string_view tag;
    // A generated element always starts as an empty tag, which also makes it close by name once
    // children are added.
    bool empty_tag = true;
    if (span != kNoSpan) {
      tag = StartTag(node, span);
      empty_tag = tag.ends_with("/>");
    } else {
      generated = StoredText(GeneratedMarkup(node)) + "/>";
      tag = generated;
    }
    // With no children, a tag read with an end tag keeps that end tag, copied from its span: an
    // element read as "<a>x</a>" whose text was removed writes "<a></a>". Only read elements reach
    // that copy, since generated tags are empty.
    if (!node->FirstChild()) {
      sink(tag);
      if (!empty_tag) slice(SpanContentEnd((*spans_)[span], text), (*spans_)[span].end);
      return;
    }
    // An empty tag with children drops its "/>": "<a/>" becomes "<a" and ">".
    if (empty_tag) {
      sink(tag.substr(0, tag.size() - 2));
      sink(">");
    } else {
      sink(tag);
    }
    // Children of a generated element have no spans to search. A read element's children are
    // searched from the span after its own up to the span after its subtree.
    if (span == kNoSpan)
      open.push_back({node, span, kNoSpan, kNoSpan, node->FirstChild(), empty_tag});
    else
      open.push_back({node, span, span + 1, NextSpan(span), node->FirstChild(), empty_tag});
  };
  emit(root, root_span);
  while (!open.empty()) {
    // `top` refers into `open`, and emit may push onto it and move its elements, so next is
    // advanced before emit and top is not used after it.
    Open& top = open.back();
    if (const TElXMLDOMNode* child = top.next) {
      top.next = child->NextSibling();
      // Children are looked up in order, so the cursor only moves forward through the parent's
      // spans.
      std::uint32_t span = top.span == kNoSpan ? kNoSpan : ChildSpan(child, &top.cursor, top.limit);
      emit(child, span);
      continue;
    }
    // An element that was an empty tag or was generated closes with "</name>"; one read with an
    // end tag copies that end tag as read.
    if (top.closed_by_name) {
      sink("</");
      sink(StoredText(top.element->NodeName()));
      sink(">");
    } else {
      slice(SpanContentEnd((*spans_)[top.span], text), (*spans_)[top.span].end);
    }
    open.pop_back();
  }
}

template <class Sink>
void TXMLDocument::WriteDocument(Sink& sink) const {
  // Top-level nodes, and the declaration before them, are separated by CRLF, never before the
  // first thing written; the text read between them is not kept.
  bool first = true;
  if (!declaration_.empty()) {
    sink(declaration_);
    first = false;
  }
  // One cursor over the top-level spans, with the whole span list as its limit.
  std::uint32_t cursor = 0;
  for (const TElXMLDOMNode* child = tree_->FirstChild(); child; child = child->NextSibling()) {
    if (!first) sink("\r\n");
    first = false;
    WriteNode(child, ChildSpan(child, &cursor, static_cast<std::uint32_t>(spans_->size())), sink);
  }
}

std::string TXMLDocument::Serialise() const {
  std::string out;
  out.reserve(text_.size() + 256);
  auto sink = [&out](std::string_view piece) { out += piece; };
  WriteDocument(sink);
  return out;
}

std::string TXMLDocument::SerialiseAsLines() const {
  std::string out;
  out.reserve(text_.size() + text_.size() / 16 + 256);
  // Carries across pieces, so a CR ending one piece and an LF starting the next make one line end.
  bool pending_cr = false;
  auto sink = [&](std::string_view piece) {
    // Each CR LF pair, lone CR and lone LF becomes one CR LF.
    for (char c : piece) {
      if (pending_cr) {
        pending_cr = false;
        if (c == '\n') continue;
      }
      if (c == '\r') {
        out += "\r\n";
        pending_cr = true;
      } else if (c == '\n') {
        out += "\r\n";
      } else {
        out.push_back(c);
      }
    }
  };
  WriteDocument(sink);
  // The result always ends with a line end, even when nothing was written.
  if (!out.ends_with("\r\n")) out += "\r\n";
  return out;
}

// ---- reading ----

std::vector<TXMLNode> TXMLDocument::ChildrenOf(TElXMLDOMNode* parent) {
  // One node per child, except that a run of adjacent text and reference nodes becomes one node at
  // its first member: text, reference, text, element gives two nodes.
  std::vector<TXMLNode> nodes;
  for (TElXMLDOMNode* c = parent->FirstChild(); c; c = c->NextSibling()) {
    nodes.push_back(TXMLNode(this, c));
    if (IsTextPart(c))
      while (IsTextPart(c->NextSibling())) c = c->NextSibling();
  }
  return nodes;
}

TElXMLDOMElement& TXMLNode::RequireElement(const char* what) const {
  // Throws EXMLDocError with `what` as its message on any other node type.
  if (node_->NodeType() != ntElement) throw EXMLDocError(what);
  return *static_cast<TElXMLDOMElement*>(node_);
}

TXMLNodeType TXMLNode::NodeType() const {
  switch (node_->NodeType()) {
    case ntElement: return TXMLNodeType::Element;
    case ntCDATASection: return TXMLNodeType::CData;
    case ntComment: return TXMLNodeType::Comment;
    case ntProcessingInstruction: return TXMLNodeType::ProcessingInstruction;
    case ntDocumentType: return TXMLNodeType::DocumentType;
    // Text, entity references and any type not listed are all reported as text.
    default: return TXMLNodeType::Text;
  }
}

std::u16string TXMLNode::NodeName() const {
  switch (node_->NodeType()) {
    case ntElement:
    case ntDocumentType: return std::u16string(node_->NodeName());
    // A processing instruction is named by its target.
    case ntProcessingInstruction: return std::u16string(static_cast<TElXMLDOMProcessingInstruction*>(node_)->Target());
    case ntCDATASection: return u"#cdata-section";
    case ntComment: return u"#comment";
    default: return u"#text";
  }
}

std::u16string TXMLNode::Xml() const {
  std::string out;
  auto sink = [&out](std::string_view piece) { out += piece; };
  const TElXMLDOMNode* n = node_;
  // A text node writes the whole run that ChildrenOf made into one node, each member from its own
  // span or from the tree.
  do {
    document_->WriteNode(n, document_->SpanOf(n), sink);
    n = IsTextPart(n) ? n->NextSibling() : nullptr;
  } while (IsTextPart(n));
  // The stored text is converted back to UTF-16.
  return TextOfStored(out);
}

std::vector<TXMLNode> TXMLNode::ChildNodes() const {
  if (node_->NodeType() != ntElement) return {};
  return document_->ChildrenOf(node_);
}

void TXMLNode::RemoveChild(const TXMLNode& child) {
  // Only a node that ChildNodes gives, so the first member of a run, is accepted.
  std::vector<TXMLNode> children = ChildNodes();
  if (std::find(children.begin(), children.end(), child) == children.end())
    throw EXMLDocError("The node is not a child of this node");
  TElXMLDOMNode* n = child.node_;
  do {
    // The next member is taken before the removal, so a text child takes its whole run with it.
    TElXMLDOMNode* next = IsTextPart(n) ? n->NextSibling() : nullptr;
    node_->RemoveChild(n);
    n = next;
  } while (IsTextPart(n));
  // The parent is then written from the tree, so the removed markup is not copied from its span.
  document_->MarkChanged(node_);
}

std::vector<TXMLAttribute> TXMLNode::Attributes() const {
  if (node_->NodeType() != ntElement) return {};
  std::vector<TXMLAttribute> attributes;
  // Namespace declarations are listed too, in attribute order, with their names as written.
  for (TElXMLDOMAttr* a = static_cast<TElXMLDOMElement*>(node_)->FirstAttribute(); a;
       a = static_cast<TElXMLDOMAttr*>(a->NextSibling()))
    attributes.push_back({AttributeName(*a), AttributeValue(*a)});
  return attributes;
}

std::u16string TXMLNode::NodeValue() const {
  const TElXMLNodeType type = node_->NodeType();
  // A run of text and references gives its characters joined: references give their replacement
  // text and text its stored data. White space is left unchanged, unlike in attribute values.
  if (IsTextPart(node_)) {
    std::u16string value;
    for (const TElXMLDOMNode* n = node_; IsTextPart(n); n = n->NextSibling()) {
      if (auto* ref = n->As<TElXMLDOMEntityReference>())
        AppendEntityText(*ref, value);
      else
        n->As<TElXMLDOMCharacterData>()->StoredData().AppendTo(value);
    }
    return value;
  }
  // Elements and any other type have no value.
  if (type != ntCDATASection && type != ntComment && type != ntProcessingInstruction) return {};
  // As written: line ends inside stay as they were read.
  const std::uint32_t span = document_->SpanOf(node_);
  std::u16string xml;
  // Read nodes use their markup as read, and others the markup generated from the tree.
  if (span != TXMLDocument::kNoSpan) {
    const TElXMLSourceSpan& s = (*document_->spans_)[span];
    xml = TextOfStored(std::string_view(document_->text_).substr(s.begin, s.end - s.begin));
  } else {
    xml = GeneratedMarkup(node_);
  }
  switch (type) {
    // Strips "<![CDATA[" (9 units) and "]]>" (3).
    case ntCDATASection: return std::u16string(xml.substr(9, xml.size() - 12));
    // Strips "<!--" (4 units) and "-->" (3).
    case ntComment: return std::u16string(xml.substr(4, xml.size() - 7));
    default: {
      // The data follows the first blank after the target, which starts at index 2, and runs to
      // just before "?>". In "<?t  d?>" the blank is at 3 and the data starts at 5, giving "d";
      // with no blank there is no data.
      std::size_t data = xml.find_first_of(u" \t\r\n", 2);
      if (data == std::u16string_view::npos || data + 2 > xml.size()) return {};
      while (data < xml.size() - 2 && IsXmlBlank(xml[data])) ++data;
      return std::u16string(xml.substr(data, xml.size() - 2 - data));
    }
  }
}

std::u16string TXMLNode::NamespaceURI() const {
  if (node_->NodeType() != ntElement) return {};
  return node_->NamespaceURI();
}

// ---- appending ----

TXMLNode TXMLNode::AddChild(std::u16string_view name, std::u16string_view namespaceURI) {
  TElXMLDOMElement& parent = RequireElement("Only elements can have child elements");
  // A prefixed name must come with a namespace; an unprefixed one with an empty namespace is in no
  // namespace.
  std::u16string_view prefix = PrefixOf(name);
  if (!prefix.empty() && namespaceURI.empty())
    throw EXMLDocError("A prefixed name needs a namespace: " + Utf16ToUtf8(name));
  TElXMLDOMDocument& tree = *document_->tree_;
  TElXMLDOMElement* child = tree.CreateElementNS(std::u16string(namespaceURI), std::u16string(name));
  // A declaration is added to the child only when the parent's binding for the prefix differs.
  // Under a parent with some default namespace, an unprefixed child in no namespace gets xmlns="";
  // when the binding matches, nothing is declared.
  if (NamespaceInScope(&parent, prefix) != namespaceURI) {
    TElXMLDOMAttr* declaration = tree.CreateAttributeNS(
        kXmlnsNamespaceURI, prefix.empty() ? u"xmlns" : u"xmlns:" + std::u16string(prefix));
    declaration->SetValue(std::u16string(namespaceURI));
    TElXMLDOMBuilder::AppendAttribute(child, declaration);
  }
  TElXMLDOMBuilder::AppendChild(&parent, child);
  // The parent is marked so that it is written from the tree, where the new child is.
  document_->MarkChanged(&parent);
  return TXMLNode(document_, child);
}

void TXMLNode::SetAttribute(std::u16string_view name, std::u16string_view value) {
  TElXMLDOMElement& element = RequireElement("Only elements have attributes");
  const std::u16string attribute_name(name);
  // An existing attribute is found by its full name; otherwise a new one without a namespace is
  // appended.
  TElXMLDOMAttr* attr = element.GetAttributeNode(attribute_name);
  if (!attr) {
    attr = document_->tree_->CreateAttribute(attribute_name);
    TElXMLDOMBuilder::AppendAttribute(&element, attr);
  }
  attr->SetValue(std::u16string(value));
  // Only read elements have start tag text to rewrite; elements added here write their attributes
  // from the tree.
  const std::uint32_t span = document_->SpanOf(&element);
  if (span != TXMLDocument::kNoSpan) {
    // The start tag as read, with this one value written anew.
    std::string tag(document_->StartTag(&element, span));
    const std::string stored_name = StoredText(name);
    const std::string stored_value = StoredText(EscapeMarkup(value, true));
    const std::vector<AttributeSpan> spans = ScanAttributes(tag);
    // Matches the name exactly as stored, prefix included.
    auto same =
        std::find_if(spans.begin(), spans.end(), [&](const AttributeSpan& s) { return s.name == stored_name; });
    if (same != spans.end()) {
      // Both quotes are escaped, so the value fits whichever quote it had.
      tag.replace(same->value_begin, same->value_end - same->value_begin, stored_value);
    } else {
      // A new attribute goes before "/>" or ">": "<a x='1'>" with y set to 2 becomes "<a x='1'
      // y="2">".
      std::size_t close = tag.size() - (tag.ends_with("/>") ? 2 : 1);
      tag.insert(close, " " + stored_name + "=\"" + stored_value + "\"");
    }
    document_->start_tags_[&element] = std::move(tag);
  }
  // Without the mark the element could still be copied from its span, and the rewritten tag would
  // be ignored.
  document_->MarkChanged(&element);
}

void TXMLNode::AppendText(std::u16string_view text) {
  TElXMLDOMElement& element = RequireElement("Only elements can hold text");
  // Empty text adds no node and marks nothing.
  if (text.empty()) return;
  TElXMLDOMBuilder::AppendText(&element, std::u16string(text));
  // Marked so the element is rebuilt with the new text; text appended after a text child reads as
  // part of the same node.
  document_->MarkChanged(&element);
}

}  // namespace quelvo
