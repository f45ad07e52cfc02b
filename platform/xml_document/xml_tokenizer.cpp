// Parsing for TXMLDocument: a well-formedness check (with namespaces) that
// records every node as a slice of the text, in document order.
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/unicode.h"
#include "platform/xml_document/xml_document.h"
#include "platform/xml_document/xml_token.h"

namespace quelvo {
namespace {

// Validates and tokenizes in one forward pass, with `i_` as the only cursor into `s_`. Each node
// is appended to the caller's `tokens_` as it is read. `open_` is the stack of unclosed elements
// and `scope_` holds the namespace declarations currently in force. Any error throws through
// `Fail`, which reports the position `i_` holds at that moment.
class XmlTokenizer {
 public:
  using Token = XmlToken;

  XmlTokenizer(const std::u16string& text, bool preserve_white_space, std::vector<Token>& tokens)
      : s_(text), preserve_(preserve_white_space), tokens_(tokens) {}

  // An optional byte order mark is skipped first. The declaration is recognized only at the very
  // start, so `<?xml-stylesheet` (a '-' after "<?xml") is read later as an ordinary instruction.
  // Comments and instructions may come before and after the root element.
  void Run() {
    if (Peek() == 0xFEFF) ++i_;
    if (StartsWith(u"<?xml") && i_ + 5 < s_.size() && IsBlank(s_[i_ + 5])) Declaration();
    bool seen_root = false, seen_doctype = false;
    for (;;) {
      SkipBlanks();
      if (i_ >= s_.size()) break;
      if (StartsWith(u"<!--")) {
        Comment(0);
      } else if (StartsWith(u"<?")) {
        Instruction(0);
      } else if (StartsWith(u"<!DOCTYPE")) {
        // The DOCTYPE must come before the root and may appear only once. This check runs before
        // `seen_doctype` is set, which is what lets it reject a second DOCTYPE.
        if (seen_doctype || seen_root) Fail(u"Cannot have a DTD declaration outside of a DTD.");
        seen_doctype = true;
        DocumentType();
      } else if (Peek() == u'<' && !seen_root) {
        Element();
        seen_root = true;
      } else if (Peek() == u'<') {
        Fail(u"Only one top level element is allowed in an XML document.");
      } else {
        Fail(u"Invalid at the top level of the document.");
      }
    }
    // Empty input, white space only, or only comments and instructions all end here.
    if (!seen_root) Fail(u"XML document must have a top level element.");
  }

 private:
  // `token` is the index of the start tag, so `EndTag` can link the pair. `name_begin`/`name_end`
  // give the raw name to compare the end tag against. `scope_size` is the length `scope_` is cut
  // back to when the element closes.
  struct OpenElement {
    std::uint32_t token;
    std::size_t name_begin, name_end;
    std::size_t scope_size;  // namespace declarations in force before it
  };
  struct Binding {
    std::u16string prefix;
    bool bound;  // false for xmlns:p="" (an undeclaration)
  };

  [[noreturn]] void Fail(std::u16string_view reason) {
    // Line number and the start of that line's text.
    std::size_t line = 1, line_start = 0;
    for (std::size_t k = 0; k < i_ && k < s_.size(); ++k) {
      if (s_[k] == u'\n' || (s_[k] == u'\r' && (k + 1 >= s_.size() || s_[k + 1] != u'\n'))) {
        ++line;
        line_start = k + 1;
      }
    }
    std::size_t line_end = line_start;
    while (line_end < s_.size() && s_[line_end] != u'\r' && s_[line_end] != u'\n') ++line_end;
    // Only the first 40 characters of the offending line go into the message.
    std::u16string source = s_.substr(line_start, std::min<std::size_t>(40, line_end - line_start));
    throw EDOMParseError(Utf16ToUtf8(reason) + "\r\nLine: " + std::to_string(line) + "\r\n" +
                         Utf16ToUtf8(source));
  }

  // Returns 0 past the end, which matches no delimiter or quote the callers test for.
  char16_t Peek(std::size_t ahead = 0) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : 0; }
  bool StartsWith(std::u16string_view p) const { return s_.compare(i_, p.size(), p) == 0; }
  static bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
  // The result tells callers whether any white space was present, for the places where it is
  // required.
  bool SkipBlanks() {
    std::size_t start = i_;
    while (i_ < s_.size() && IsBlank(s_[i_])) ++i_;
    return i_ != start;
  }
  // Besides ASCII letters, '_' and ':', every UTF-16 unit from 0xC0 up counts as a name start,
  // except 0xD7, 0xF7, 0xFFFE and 0xFFFF.
  static bool IsNameStart(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7 && !(c >= 0xFFFE));
  }
  static bool IsNameChar(char16_t c) {
    return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' || c == 0xB7;
  }
  // Rejects control characters other than tab, LF and CR, plus the non-characters 0xFFFE and
  // 0xFFFF.
  static bool IsBadChar(char16_t c) {
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF;
  }

  // Returns where the name starts and leaves `i_` just past it, so the name is [start, i_).
  std::size_t Name() {
    if (!IsNameStart(Peek())) Fail(u"A name was started with an invalid character.");
    std::size_t start = i_;
    while (i_ < s_.size() && IsNameChar(s_[i_])) ++i_;
    return start;
  }

  // An element or attribute name: no colon, or one between a non-empty
  // prefix and a non-empty local name.
  std::size_t QualifiedName() {
    std::size_t start = Name();
    std::u16string_view name(s_.data() + start, i_ - start);
    std::size_t colon = name.find(u':');
    // Rejects ":a", "a:" and "a:b:c"; accepts "a" and "a:b".
    if (colon != std::u16string_view::npos &&
        (colon == 0 || colon + 1 == name.size() || name.find(u':', colon + 1) != std::u16string_view::npos)) {
      // Moves the cursor back so the error reports the line where the name begins.
      i_ = start;
      Fail(u"The name '" + std::u16string(name) +
           u"' is not a qualified name: a colon may only separate a prefix from a local name.");
    }
    return start;
  }

  void Expect(std::u16string_view what, std::u16string_view reason) {
    if (!StartsWith(what)) Fail(reason);
    i_ += what.size();
  }

  // A new token's `close` is its own index. That is the final value for an empty element and for
  // every non-element node; `EndTag` overwrites it for elements that have an end tag.
  void Push(TXMLNodeType type, std::size_t begin, std::size_t end, std::uint32_t depth) {
    Token t{type, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), 0, depth};
    t.close = static_cast<std::uint32_t>(tokens_.size());
    tokens_.push_back(t);
  }

  // "<?xml" version, optional encoding and standalone, "?>".
  void Declaration() {
    std::size_t start = i_;
    i_ += 5;
    bool first = true;
    // The pseudo-attributes may appear only in this order. `version` is required; the other two
    // are optional.
    for (const char16_t* name : {u"version", u"encoding", u"standalone"}) {
      std::size_t before = i_;
      bool blank = SkipBlanks();
      if (!StartsWith(name)) {
        if (first) Fail(u"Invalid xml declaration.");
        // Rewinds over the skipped blanks so the next name, or the final "?>", is matched from the
        // same spot.
        i_ = before;
        continue;
      }
      if (!blank) Fail(u"Required white space was missing.");
      i_ += std::char_traits<char16_t>::length(name);
      SkipBlanks();
      Expect(u"=", u"Missing equals sign between attribute and attribute value.");
      SkipBlanks();
      char16_t quote = Peek();
      if (quote != u'"' && quote != u'\'')
        Fail(u"A string literal was expected, but no opening quote character was found.");
      std::size_t end = s_.find(quote, ++i_);
      // A value must be non-empty but is otherwise taken unchecked, up to the next matching quote.
      if (end == std::u16string::npos || end == i_) Fail(u"Invalid xml declaration.");
      i_ = end + 1;
      first = false;
    }
    SkipBlanks();
    Expect(u"?>", u"Invalid xml declaration.");
    // The declaration is kept as a processing-instruction token at depth 0.
    Push(TXMLNodeType::ProcessingInstruction, start, i_, 0);
  }

  void Comment(std::uint32_t depth) { Delimited(TXMLNodeType::Comment, 4, u"-->", depth); }

  // A node that runs from an opener of `opener_length` characters to `closer`.
  void Delimited(TXMLNodeType type, std::size_t opener_length, std::u16string_view closer, std::uint32_t depth) {
    std::size_t start = i_;
    // The search starts after the opener, so "<!-->" cannot end the comment on its own characters,
    // while "<![CDATA[]]>" gives an empty section.
    std::size_t end = s_.find(closer, i_ + opener_length);
    if (end == std::u16string::npos) {
      // Moves to the end so the error names the last line.
      i_ = s_.size();
      Fail(u"Unexpected end of input.");
    }
    CheckChars(i_ + opener_length, end);
    i_ = end + closer.size();
    Push(type, start, i_, depth);
  }

  void Instruction(std::uint32_t depth) {
    std::size_t start = i_;
    i_ += 2;
    std::size_t target = Name();
    std::u16string_view name(s_.data() + target, i_ - target);
    // The target "xml" is reserved in any case mix, since a declaration is accepted only at the
    // start.
    if (name.size() == 3 && (name[0] | 0x20) == u'x' && (name[1] | 0x20) == u'm' && (name[2] | 0x20) == u'l')
      Fail(u"Invalid xml declaration.");
    std::size_t end = s_.find(u"?>", i_);
    if (end == std::u16string::npos) {
      i_ = s_.size();
      Fail(u"Unexpected end of input.");
    }
    // "<?pi?>" is allowed; after the target, anything else must begin with white space.
    if (end != i_ && !IsBlank(s_[i_])) Fail(u"Required white space was missing.");
    CheckChars(i_, end);
    i_ = end + 2;
    Push(TXMLNodeType::ProcessingInstruction, start, i_, depth);
  }

  // Up to the ">" that closes it, past the internal subset and quoted strings.
  void DocumentType() {
    std::size_t start = i_;
    i_ += 9;
    if (!SkipBlanks()) Fail(u"Required white space was missing.");
    Name();
    int brackets = 0;
    char16_t quote = 0;
    // Quotes are tracked so a '[', ']' or '>' inside a string literal is ignored. Brackets are
    // counted so a '>' inside the internal subset does not end the node. Example: `<!DOCTYPE a
    // [<!ENTITY e "x>">]>` ends at its final '>'.
    for (; i_ < s_.size(); ++i_) {
      char16_t c = s_[i_];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == u'"' || c == u'\'') {
        quote = c;
      } else if (c == u'[') {
        ++brackets;
      } else if (c == u']') {
        --brackets;
      } else if (c == u'>' && brackets <= 0) {
        ++i_;
        // Any DOCTYPE relaxes the entity check in `Reference`.
        has_doctype_ = true;
        Push(TXMLNodeType::DocumentType, start, i_, 0);
        return;
      }
    }
    Fail(u"Unexpected end of input.");
  }

  void CheckChars(std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k)
      if (IsBadChar(s_[k])) {
        // Points the error at the offending character.
        i_ = k;
        Fail(u"An invalid character was found in text content.");
      }
  }

  // "&" name ";" or a character reference; `i_` is at "&".
  void Reference() {
    // Only checks the reference and moves past it; the token keeps the raw text. Hexadecimal form
    // needs a lowercase 'x'.
    ++i_;
    if (Peek() == u'#') {
      ++i_;
      bool hex = Peek() == u'x';
      if (hex) ++i_;
      std::uint32_t value = 0;
      std::size_t digits = 0;
      for (;; ++i_, ++digits) {
        char16_t c = Peek();
        int d = c >= u'0' && c <= u'9' ? c - u'0'
                : hex && c >= u'a' && c <= u'f' ? c - u'a' + 10
                : hex && c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                 : -1;
        if (d < 0) break;
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
        // Saturates at the first invalid code point, so a long digit string cannot overflow and is
        // then rejected as invalid.
        if (value > 0x10FFFF) value = 0x110000;
      }
      // Allowed values are tab, LF, CR and the XML character ranges, which exclude surrogates,
      // 0xFFFE and 0xFFFF. "&#x1F600;" passes, while "&#0;" and "&#;" fail.
      bool valid = value == 9 || value == 10 || value == 13 || (value >= 0x20 && value <= 0xD7FF) ||
                   (value >= 0xE000 && value <= 0xFFFD) || (value >= 0x10000 && value <= 0x10FFFF);
      if (!digits || Peek() != u';' || !valid) Fail(u"Invalid character reference.");
      ++i_;
      return;
    }
    std::size_t start = Name();
    std::u16string_view name(s_.data() + start, i_ - start);
    if (Peek() != u';') Fail(u"Expecting ';'.");
    ++i_;
    // Without a DOCTYPE only the five predefined entities are accepted; with one, any name passes
    // unresolved.
    if (name != u"amp" && name != u"lt" && name != u"gt" && name != u"quot" && name != u"apos" &&
        !has_doctype_)
      Fail(u"Reference to undefined entity '" + std::u16string(name) + u"'.");
  }

  // The reverse scan makes the innermost declaration of a prefix win.
  bool PrefixBound(std::u16string_view prefix) const {
    if (prefix == u"xml" || prefix == u"xmlns") return true;
    for (auto it = scope_.rbegin(); it != scope_.rend(); ++it)
      if (it->prefix == prefix) return it->bound;
    return false;
  }

  static std::u16string_view PrefixOf(std::u16string_view qname) {
    std::size_t colon = qname.find(u':');
    return colon == std::u16string_view::npos ? std::u16string_view() : qname.substr(0, colon);
  }

  // A start tag; returns true when it was an empty-element tag.
  bool StartTag(std::uint32_t depth) {
    std::size_t start = i_;
    ++i_;
    std::size_t name_begin = QualifiedName();
    std::size_t name_end = i_;
    // This index equals the one the later `Push` gives the start tag, because nothing is pushed in
    // between.
    std::uint32_t token = static_cast<std::uint32_t>(tokens_.size());
    std::size_t scope_size = scope_.size();
    // clear() sweeps every bucket: after one long attribute list that would
    // cost the list's length again at every later start tag.
    if (attribute_names_.bucket_count() > 64) attribute_names_ = decltype(attribute_names_)();
    else attribute_names_.clear();
    for (;;) {
      bool blank = SkipBlanks();
      // The loop is left before the white-space check, so "<a>" and "<a/>" pass, but "<a
      // b='1'c='2'>" fails at 'c'.
      if (StartsWith(u"/>") || Peek() == u'>') break;
      if (i_ >= s_.size()) Fail(u"Unexpected end of input.");
      if (!blank) Fail(u"Required white space was missing.");
      std::size_t attr = QualifiedName();
      std::u16string_view attr_name(s_.data() + attr, i_ - attr);
      // Duplicates are compared by their raw qualified name. The views point into `s_`.
      if (!attribute_names_.insert(attr_name).second) Fail(u"Duplicate attribute.");
      SkipBlanks();
      Expect(u"=", u"Missing equals sign between attribute and attribute value.");
      SkipBlanks();
      char16_t quote = Peek();
      if (quote != u'"' && quote != u'\'')
        Fail(u"A string literal was expected, but no opening quote character was found.");
      std::size_t value_begin = ++i_;
      for (;;) {
        char16_t c = Peek();
        if (c == quote) break;
        // At the end of the text `Peek` gives 0, which is never the quote, so the end is tested
        // here.
        if (i_ >= s_.size()) Fail(u"Unexpected end of input.");
        if (c == u'<') Fail(u"The character '<' cannot be used in an attribute value.");
        if (c == u'&') {
          Reference();
          continue;
        }
        if (IsBadChar(c)) Fail(u"An invalid character was found in text content.");
        ++i_;
      }
      // `value_end` is the closing quote; `i_` moves past it.
      std::size_t value_end = i_++;
      if (attr_name == u"xmlns") {
        scope_.push_back({u"", true});
      } else if (attr_name.substr(0, 6) == u"xmlns:") {
        bool bound = value_end != value_begin;
        if (!bound) Fail(u"Invalid namespace declaration: a prefix cannot be bound to the empty name.");
        // Declarations are pushed while the attributes are read, so they cover the element's own
        // name and all its attributes.
        scope_.push_back({std::u16string(attr_name.substr(6)), bound});
      }
    }
    // Prefixes resolve against the declarations of the whole start tag.
    std::u16string_view element_name(s_.data() + name_begin, name_end - name_begin);
    std::u16string_view prefix = PrefixOf(element_name);
    if (!prefix.empty() && !PrefixBound(prefix))
      Fail(u"Reference to undeclared namespace prefix: '" + std::u16string(prefix) + u"'.");
    // The set's order is unspecified, so with several undeclared prefixes the one reported may
    // vary.
    for (std::u16string_view attr_name : attribute_names_) {
      std::u16string_view p = PrefixOf(attr_name);
      if (!p.empty() && !PrefixBound(p))
        Fail(u"Reference to undeclared namespace prefix: '" + std::u16string(p) + u"'.");
    }
    bool empty = StartsWith(u"/>");
    i_ += empty ? 2 : 1;
    Push(TXMLNodeType::Element, start, i_, depth);
    if (empty) {
      // An empty element opens no scope of its own, so its declarations are dropped at once.
      scope_.resize(scope_size);
    } else {
      open_.push_back({token, name_begin, name_end, scope_size});
    }
    return empty;
  }

  // Called only from the loop in `Element` while `open_` is non-empty. The name is compared as raw
  // text, prefix included.
  void EndTag() {
    std::size_t start = i_;
    i_ += 2;
    std::size_t name = Name();
    std::u16string_view end_name(s_.data() + name, i_ - name);
    const OpenElement& open = open_.back();
    std::u16string_view start_name(s_.data() + open.name_begin, open.name_end - open.name_begin);
    if (end_name != start_name)
      Fail(u"End tag '" + std::u16string(end_name) + u"' does not match the start tag '" +
           std::u16string(start_name) + u"'.");
    SkipBlanks();
    Expect(u">", u"Expecting '>'.");
    Token& element = tokens_[open.token];
    // Set through the reference before `Push`, because `Push` may reallocate `tokens_` and leave
    // `element` dangling.
    element.close = static_cast<std::uint32_t>(tokens_.size());
    // The end tag takes its start tag's depth and points back to it.
    Push(TXMLNodeType::Element, start, i_, element.depth);
    tokens_.back().close = open.token;
    tokens_.back().end_tag = true;
    scope_.resize(open.scope_size);
    open_.pop_back();
  }

  // Runs to the next '<' or the end of input.
  void Text(std::uint32_t depth) {
    std::size_t start = i_;
    bool blank_only = true;
    while (i_ < s_.size()) {
      char16_t c = s_[i_];
      if (c == u'<') break;
      if (c == u'&') {
        // Text containing a reference is always kept, even "&#32;".
        blank_only = false;
        Reference();
        continue;
      }
      if (IsBadChar(c)) Fail(u"An invalid character was found in text content.");
      if (!IsBlank(c)) blank_only = false;
      ++i_;
    }
    // Text that is only white space is dropped unless `preserve_` is set.
    if (!blank_only || preserve_) Push(TXMLNodeType::Text, start, i_, depth);
  }

  // Iterative, with `open_` as the stack. Depth equals the number of open elements, so the root's
  // children are at depth 1.
  void Element() {
    // An empty root leaves nothing open.
    if (StartTag(0)) return;
    while (!open_.empty()) {
      std::uint32_t depth = static_cast<std::uint32_t>(open_.size());
      if (i_ >= s_.size()) {
        std::u16string names;
        // Lists the unclosed names from the outermost inward.
        for (const OpenElement& o : open_) {
          if (!names.empty()) names += u", ";
          names.append(s_, o.name_begin, o.name_end - o.name_begin);
        }
        Fail(u"The following tags were not closed: " + names + u".");
      }
      if (Peek() != u'<') {
        Text(depth);
      } else if (StartsWith(u"</")) {
        EndTag();
      } else if (StartsWith(u"<!--")) {
        Comment(depth);
      } else if (StartsWith(u"<![CDATA[")) {
        Delimited(TXMLNodeType::CData, 9, u"]]>", depth);
      } else if (StartsWith(u"<?")) {
        Instruction(depth);
      } else if (StartsWith(u"<!")) {
        // Any other "<!" markup inside content, a DOCTYPE included, is rejected.
        Fail(u"Incorrect syntax was used in a comment.");
      } else {
        StartTag(depth);
      }
    }
  }

  // The text must outlive the tokenizer, because token slices and `attribute_names_` point into
  // it.
  const std::u16string& s_;
  bool preserve_;
  std::vector<Token>& tokens_;
  std::size_t i_ = 0;
  bool has_doctype_ = false;
  std::vector<OpenElement> open_;
  std::vector<Binding> scope_;
  std::unordered_set<std::u16string_view> attribute_names_;
};

}  // namespace

// Appends to whatever `tokens` already holds. Stored indices are positions in that whole vector.
void TokenizeXml(const std::u16string& text, bool preserve_white_space, std::vector<XmlToken>& tokens) {
  XmlTokenizer(text, preserve_white_space, tokens).Run();
}

}  // namespace quelvo
