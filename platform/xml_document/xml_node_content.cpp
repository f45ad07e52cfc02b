// TXMLNode's content: attribute lists and node values read from the markup
// each token keeps, and the appending of elements, attributes and text, which
// inserts tokens holding markup of their own.
#include <algorithm>

#include "platform/unicode.h"
#include "platform/xml_document/xml_document.h"

namespace quelvo {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// One attribute of a start tag, as spans of its markup.
struct AttributeSpan {
  // A view into the tag's markup, valid only while that markup lives.
  std::u16string_view name;
  // Offsets into the tag, end exclusive: in `<a x="1" y='2'/>` x spans [6,7) and y [12,13).
  std::size_t value_begin, value_end;  // between the quotes
};

// The attributes of a well-formed start tag ("<name ...>" or "<name .../>").
std::vector<AttributeSpan> ScanAttributes(std::u16string_view tag) {
  std::vector<AttributeSpan> spans;
  // Starts past '<' and skips the element name.
  std::size_t i = 1;
  while (i < tag.size() && !IsBlank(tag[i]) && tag[i] != u'/' && tag[i] != u'>') ++i;
  for (;;) {
    while (i < tag.size() && IsBlank(tag[i])) ++i;
    if (i >= tag.size() || tag[i] == u'/' || tag[i] == u'>') return spans;
    std::size_t name_begin = i;
    while (i < tag.size() && !IsBlank(tag[i]) && tag[i] != u'=') ++i;
    std::u16string_view name = tag.substr(name_begin, i - name_begin);
    // A value may use either quote; it runs to the next quote of the same kind.
    i = tag.find_first_of(u"\"'", i);
    if (i == std::u16string_view::npos) return spans;
    std::size_t close = tag.find(tag[i], i + 1);
    if (close == std::u16string_view::npos) return spans;
    spans.push_back({name, i + 1, close});
    i = close + 1;
  }
}

void AppendCodePoint(std::uint32_t c, std::u16string& out) {
  // Above U+FFFF a surrogate pair: 0x1F600 gives 0xD83D 0xDE00.
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

// Appends what the reference at `text[i]` ("&...;") stands for and returns
// the position after it. Character references and the five predefined
// entities are resolved; an entity of the document type is kept as written.
std::size_t AppendReference(std::u16string_view text, std::size_t i, std::u16string& out) {
  std::size_t end = text.find(u';', i);
  // An '&' with no ';' anywhere after it is copied as a lone character.
  if (end == std::u16string_view::npos) {
    out.push_back(text[i]);
    return i + 1;
  }
  std::u16string_view name = text.substr(i + 1, end - i - 1);
  if (!name.empty() && name[0] == u'#') {
    // Only a lowercase 'x' marks hex: "&#x41;" and "&#65;" both give 'A'.
    bool hex = name.size() > 1 && name[1] == u'x';
    std::uint32_t value = 0;
    for (char16_t c : name.substr(hex ? 2 : 1)) {
      // OR with 0x20 lowers an uppercase hex letter before it is mapped to 10 to 15.
      std::uint32_t digit = c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10;
      value = value * (hex ? 16 : 10) + digit;
    }
    AppendCodePoint(value, out);
  } else if (name == u"amp") {
    out.push_back(u'&');
  } else if (name == u"lt") {
    out.push_back(u'<');
  } else if (name == u"gt") {
    out.push_back(u'>');
  } else if (name == u"quot") {
    out.push_back(u'"');
  } else if (name == u"apos") {
    out.push_back(u'\'');
  } else {
    // An unknown entity is copied with its '&' and ';'.
    out.append(text.substr(i, end + 1 - i));
  }
  return end + 1;
}

// A value as the parser delivers it: references give their characters; line
// ends (a CR LF pair counting once) become LF in text, and in an attribute
// value every literal white space character becomes a space.
std::u16string ParsedValue(std::u16string_view raw, bool in_attribute) {
  std::u16string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    char16_t c = raw[i];
    if (c == u'&') {
      i = AppendReference(raw, i, out);
    } else if (c == u'\r' || (in_attribute && IsBlank(c))) {
      out.push_back(in_attribute ? u' ' : u'\n');
      i += c == u'\r' && i + 1 < raw.size() && raw[i + 1] == u'\n' ? 2 : 1;
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return out;
}
std::u16string AttributeValue(std::u16string_view raw) { return ParsedValue(raw, true); }
std::u16string TextValue(std::u16string_view raw) { return ParsedValue(raw, false); }

// Markup for character data or an attribute value that parses back to
// exactly `text`: references for the markup characters, and for the white
// space that parsing would otherwise turn into something else.
std::u16string EscapeMarkup(std::u16string_view text, bool in_attribute) {
  std::u16string out;
  out.reserve(text.size() + 16);
  for (char16_t c : text) {
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      // Quotes are escaped only in attributes, which is what lets SetAttribute keep either quote.
      case u'"': out += in_attribute ? u"&quot;" : u"\""; break;
      case u'\'': out += in_attribute ? u"&apos;" : u"'"; break;
      // A literal CR would become LF or a space when parsed, so it is always a reference; tab and
      // LF likewise in attributes: "a\tb" becomes "a&#9;b", which ParsedValue turns back into a
      // tab.
      case u'\r': out += u"&#13;"; break;
      case u'\t': out += in_attribute ? u"&#9;" : u"\t"; break;
      case u'\n': out += in_attribute ? u"&#10;" : u"\n"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::u16string_view PrefixOf(std::u16string_view name) {
  // Empty when the name has no colon.
  std::size_t colon = name.find(u':');
  return colon == std::u16string_view::npos ? std::u16string_view() : name.substr(0, colon);
}

}  // namespace

// ---- reading ----

std::vector<TXMLAttribute> TXMLNode::Attributes() const {
  const XmlToken& t = document_->tokens_[token_];
  // Only a start tag has attributes; values come back with references resolved and white space
  // normalised.
  if (t.type != TXMLNodeType::Element || t.end_tag) return {};
  std::u16string_view tag = document_->TokenXml(t);
  std::vector<TXMLAttribute> attributes;
  for (const AttributeSpan& span : ScanAttributes(tag))
    attributes.push_back({std::u16string(span.name),
                          AttributeValue(tag.substr(span.value_begin, span.value_end - span.value_begin))});
  return attributes;
}

std::u16string TXMLNode::NodeValue() const {
  const XmlToken& t = document_->tokens_[token_];
  std::u16string_view xml = document_->TokenXml(t);
  switch (t.type) {
    case TXMLNodeType::Text: return TextValue(xml);
    // Drops "<![CDATA[" (9) and "]]>" (3); a comment drops "<!--" (4) and "-->" (3).
    case TXMLNodeType::CData: return std::u16string(xml.substr(9, xml.size() - 12));
    case TXMLNodeType::Comment: return std::u16string(xml.substr(4, xml.size() - 7));
    case TXMLNodeType::ProcessingInstruction: {
      // The data starts after the target and the white space that follows it and ends before "?>":
      // "<?pi  data?>" gives "data". With no white space after the target the value is empty.
      std::size_t data = xml.find_first_of(u" \t\r\n", 2);
      if (data == std::u16string_view::npos || data + 2 > xml.size()) return {};
      while (data < xml.size() - 2 && IsBlank(xml[data])) ++data;
      return std::u16string(xml.substr(data, xml.size() - 2 - data));
    }
    default: return {};
  }
}

std::u16string TXMLNode::NamespaceURI() const {
  const XmlToken& t = document_->tokens_[token_];
  if (t.type != TXMLNodeType::Element) return {};
  // An end tag's `close` points at its start tag, where any declarations are written.
  return document_->NamespaceInScope(t.end_tag ? t.close : token_, PrefixOf(NodeName()));
}

// ---- token surgery ----

void TXMLDocument::SetTokenMarkup(std::uint32_t k, std::u16string markup) {
  // `begin` becomes an index into `replacements_`; each call adds a string.
  replacements_.push_back(std::move(markup));
  tokens_[k].replaced = true;
  tokens_[k].begin = static_cast<std::uint32_t>(replacements_.size() - 1);
  tokens_[k].end = 0;
}

void TXMLDocument::InsertToken(std::uint32_t at, Token token) {
  // Every `close` at or past the insertion point shifts up by one, before the token goes in so its
  // own `close` is not shifted.
  for (Token& t : tokens_)
    if (t.close >= at) ++t.close;
  tokens_.insert(tokens_.begin() + at, token);
}

void TXMLDocument::OpenElement(std::uint32_t k) {
  // Only a self-closing element is opened: "<a x='1'/>" becomes "<a x='1'>" with a new "</a>"
  // token after it.
  if (tokens_[k].close != k) return;
  std::u16string_view tag = TokenXml(tokens_[k]);
  std::u16string name = TXMLNode(this, k).NodeName();
  SetTokenMarkup(k, std::u16string(tag.substr(0, tag.size() - 2)) + u">");
  // The end tag points back at its start tag and shares its depth.
  Token end{TXMLNodeType::Element, 0, 0, k, tokens_[k].depth};
  end.end_tag = true;
  InsertToken(k + 1, end);
  SetTokenMarkup(k + 1, u"</" + name + u">");
  // InsertToken left this token's `close` at k because k is below the insertion point, so it is
  // set here.
  tokens_[k].close = k + 1;
}

std::uint32_t TXMLDocument::ParentToken(std::uint32_t k) const {
  // Everything between a start tag and its children is deeper than it.
  const std::uint32_t depth = tokens_[k].depth;
  // A top-level token has no parent; `tokens_.size()` stands for none.
  if (depth == 0) return static_cast<std::uint32_t>(tokens_.size());
  // Walks back to the nearest shallower token: with depths 0, 1, 2 the third token's parent is the
  // second.
  while (k-- > 0)
    if (tokens_[k].depth < depth) return k;
  return static_cast<std::uint32_t>(tokens_.size());
}

std::u16string TXMLDocument::NamespaceInScope(std::uint32_t k, std::u16string_view prefix) const {
  // The xml prefix is always bound to this URI and needs no declaration.
  if (prefix == u"xml") return u"http://www.w3.org/XML/1998/namespace";
  const std::u16string declaration = prefix.empty() ? u"xmlns" : u"xmlns:" + std::u16string(prefix);
  // The nearest element up the parent chain that declares the prefix wins; empty when none does.
  for (; k < tokens_.size(); k = ParentToken(k)) {
    std::u16string_view tag = TokenXml(tokens_[k]);
    for (const AttributeSpan& span : ScanAttributes(tag))
      if (span.name == declaration)
        return AttributeValue(tag.substr(span.value_begin, span.value_end - span.value_begin));
  }
  return {};
}

// ---- appending ----

TXMLNode TXMLNode::AddChild(std::u16string_view name, std::u16string_view namespaceURI) {
  TXMLDocument& d = *document_;
  const XmlToken& t = d.tokens_[token_];
  if (t.type != TXMLNodeType::Element || t.end_tag) throw EXMLDocError("Only elements can have child elements");
  std::u16string_view prefix = PrefixOf(name);
  // A prefixed name must come with its namespace URI.
  if (!prefix.empty() && namespaceURI.empty())
    throw EXMLDocError("A prefixed name needs a namespace: " + Utf16ToUtf8(name));
  std::u16string tag = u"<" + std::u16string(name);
  // A declaration is added only when the in-scope URI differs: under a default namespace "urn:a",
  // ("b", "urn:a") gives "<b/>" and ("b", "") gives `<b xmlns=""/>`.
  if (d.NamespaceInScope(token_, prefix) != namespaceURI) {
    tag += prefix.empty() ? u" xmlns=\"" : u" xmlns:" + std::u16string(prefix) + u"=\"";
    tag += EscapeMarkup(namespaceURI, true) + u"\"";
  }
  tag += u"/>";
  // A self-closing parent gets an end tag so the child can go before it.
  d.OpenElement(token_);
  // The child takes the place of the parent's end tag, which InsertToken moves one further, so a
  // new child always comes last; it is self-closing, `close` equal to its own index.
  const std::uint32_t at = d.tokens_[token_].close;
  d.InsertToken(at, XmlToken{TXMLNodeType::Element, 0, 0, at, d.tokens_[token_].depth + 1});
  d.SetTokenMarkup(at, std::move(tag));
  return TXMLNode(document_, at);
}

void TXMLNode::SetAttribute(std::u16string_view name, std::u16string_view value) {
  TXMLDocument& d = *document_;
  const XmlToken& t = d.tokens_[token_];
  if (t.type != TXMLNodeType::Element || t.end_tag) throw EXMLDocError("Only elements have attributes");
  std::u16string tag(d.TokenXml(t));
  const std::vector<AttributeSpan> spans = ScanAttributes(tag);
  // The first attribute with exactly this name is replaced.
  auto same = std::find_if(spans.begin(), spans.end(), [&](const AttributeSpan& s) { return s.name == name; });
  if (same != spans.end()) {
    // Both quotes are escaped, so the value fits whichever quote it had.
    tag.replace(same->value_begin, same->value_end - same->value_begin, EscapeMarkup(value, true));
  } else {
    // A new attribute goes before "/>" or ">": "<a/>" with ("x", "1") becomes `<a x="1"/>`.
    std::size_t close = tag.size() - (t.close == token_ ? 2 : 1);
    tag.insert(close, u" " + std::u16string(name) + u"=\"" + EscapeMarkup(value, true) + u"\"");
  }
  d.SetTokenMarkup(token_, std::move(tag));
}

void TXMLNode::AppendText(std::u16string_view text) {
  TXMLDocument& d = *document_;
  const XmlToken& t = d.tokens_[token_];
  if (t.type != TXMLNodeType::Element || t.end_tag) throw EXMLDocError("Only elements can hold text");
  // Empty text adds no token and leaves a self-closing element unchanged.
  if (text.empty()) return;
  d.OpenElement(token_);
  const std::uint32_t at = d.tokens_[token_].close;
  d.InsertToken(at, XmlToken{TXMLNodeType::Text, 0, 0, at, d.tokens_[token_].depth + 1});
  // Each call adds its own text token, escaped so that NodeValue gives back exactly `text`.
  d.SetTokenMarkup(at, EscapeMarkup(text, false));
}

}  // namespace quelvo
