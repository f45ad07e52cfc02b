/*
 * Turns a document element and its subtree into text in two forms: one writes empty elements as a
 * start and end tag, the other closes them with "/>". Write walks the tree with its own stack of
 * open elements. It writes character data with normalised line breaks and each element's
 * attributes through WriteAttributes, which sorts them by a case-folded collation with namespace
 * declarations first. An element whose only child is text is written whole at once; any other
 * element with children stays on the stack until its last child is written.
 */
#include "x509cert/node_text.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/ascii.h"

namespace quelvo {
namespace {

// Collation of attribute entries: case folded, with punctuation before digits
// and digits before letters, as a word-sorting locale orders them; entries
// that differ only in case keep a fixed order by their code units.
struct CollationKey {
  int group;
  char16_t unit;
  auto operator<=>(const CollationKey&) const = default;
};

// Folds ASCII letters and the Latin-1 capitals 0xC0 to 0xDE to lower case, leaving out the
// multiplication sign 0xD7. Then a-z and every unit from 0xDF up, except the division sign 0xF7,
// count as letters. Example: 'É' (0xC9) becomes 0xE9 in group 2, '5' falls in group 1 and '-' in
// group 0.
CollationKey KeyOf(char16_t c) {
  c = AsciiLower(c);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) c = static_cast<char16_t>(c + 32);
  bool letter = (c >= u'a' && c <= u'z') || (c >= 0xDF && c != 0xF7);
  bool digit = c >= u'0' && c <= u'9';
  return {letter ? 2 : digit ? 1 : 0, c};
}

// Compares unit by unit on the folded key, and a shorter prefix sorts first. Only strings that are
// equal after folding fall back to raw code units, so "a" < "B" < "b" < "c".
bool CollatesBefore(const std::u16string& a, const std::u16string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    CollationKey ka = KeyOf(a[i]), kb = KeyOf(b[i]);
    if (ka != kb) return ka < kb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// A sorted list without exact repeats.
void AddSorted(std::vector<std::u16string>& list, std::u16string entry) {
  // The raw comparison breaks every tie, so the order is strict and total, and an exact repeat can
  // only sit at the lower bound.
  auto at = std::lower_bound(list.begin(), list.end(), entry, CollatesBefore);
  if (at != list.end() && *at == entry) return;
  list.insert(at, std::move(entry));
}

bool IsNamespaceDeclaration(const std::u16string& name) {
  return EqualsIgnoringAsciiCase(std::u16string_view(name).substr(0, 5), u"xmlns");
}

// The single text child of a text element, if `node` is one.
std::optional<TXMLNode> TextChild(const std::vector<TXMLNode>& children) {
  if (children.size() == 1 && children[0].NodeType() == TXMLNodeType::Text) return children[0];
  return std::nullopt;
}

bool IsCharacterData(const TXMLNode& node) {
  return node.NodeType() == TXMLNodeType::Text || node.NodeType() == TXMLNodeType::CData;
}

// Writes `root` as the two serialisers share it; `compact` picks the form of
// empty elements. A loop with its own stack, as documents may nest deeply.
void Write(const TXMLNode& root, bool compact, std::u16string& out) {
  struct Open {
    std::vector<TXMLNode> children;
    std::size_t next;
    std::u16string name;
  };
  // Each open element keeps its own copy of the child list and the index of the next child to
  // write; its end tag is written when that index reaches the end.
  std::vector<Open> stack;
  auto start = [&](const TXMLNode& node) {
    if (IsCharacterData(node)) {
      out += NormalizeLineBreaks(node.NodeValue());
      return;
    }
    // Comments, processing instructions and other node types produce no output.
    if (node.NodeType() != TXMLNodeType::Element) return;
    std::u16string name = node.NodeName();
    std::vector<TXMLNode> children = node.ChildNodes();
    const std::optional<TXMLNode> text = TextChild(children);
    const std::u16string content = text ? NormalizeLineBreaks(text->NodeValue()) : std::u16string();
    out += u'<';
    out += name;
    out += WriteAttributes(node);
    // With a single text child the test is on its normalised content, otherwise on having no
    // children at all. An element whose children are only comments is therefore pushed and still
    // gets a separate end tag.
    if (compact && (text ? content.empty() : children.empty())) {
      out += u"/>";
    } else if (text || children.empty()) {
      out += u'>';
      out += content;
      out += u"</";
      out += name;
      out += u'>';
    } else {
      out += u'>';
      stack.push_back({std::move(children), 0, std::move(name)});
    }
  };
  start(root);
  while (!stack.empty()) {
    Open& open = stack.back();
    if (open.next < open.children.size()) {
      // The child is copied and the index advanced before start runs, because start may push onto
      // the stack and leave the reference `open` dangling.
      const TXMLNode child = open.children[open.next++];
      start(child);
    } else {
      out += u"</";
      out += open.name;
      out += u'>';
      stack.pop_back();
    }
  }
}

}  // namespace

// Example: a"b CR LF c TAB d gives a&quot;b c d.
std::u16string EscapeAttributeValue(std::u16string_view value) {
  std::u16string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    switch (char16_t c = value[i]) {
      case u'"': out += u"&quot;"; break;
      case u'\r':
        if (i + 1 < value.size() && value[i + 1] == u'\n') ++i;
        out += u' ';
        break;
      case u'\t':
      case u'\n': out += u' '; break;
      default: out += c;
    }
  }
  return out;
}

std::u16string NormalizeLineBreaks(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out += u'\n';
    } else {
      out += text[i];
    }
  }
  return out;
}

std::u16string WriteAttributes(const TXMLNode& node) {
  std::vector<std::u16string> declarations, attributes;
  for (const TXMLAttribute& a : node.Attributes()) {
    std::u16string entry = a.Name + u"=\"" + EscapeAttributeValue(a.Value) + u"\"";
    AddSorted(IsNamespaceDeclaration(a.Name) ? declarations : attributes, std::move(entry));
  }
  std::u16string out;
  for (const auto* list : {&declarations, &attributes})
    for (const std::u16string& entry : *list) {
      out += u' ';
      out += entry;
    }
  return out;
}

std::u16string NodeToCanonicalText(const TXMLNode& node) {
  std::u16string out;
  Write(node, false, out);
  return out;
}

std::u16string NodeToCompactText(const TXMLNode& node) {
  std::u16string out;
  Write(node, true, out);
  return out;
}

}  // namespace quelvo
