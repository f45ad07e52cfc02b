/*
 * Keeps an XML document as one source string plus a flat token list from TokenizeXml, where each
 * node is a token index and an element's start and end tags point at each other through `close`.
 * Edits never rewrite `text_`: a token is marked removed, or its `begin` is turned into an index
 * into `replacements_`, and serialising walks the tokens to rebuild the markup. While inactive the
 * document is only its lines (`lines_`); activating parses them into `text_` and sets
 * `lines_in_text_`, so the lines are read back from `text_` without a second copy. Loading picks
 * the decoding from a byte-order mark, then the declared encoding; saving encodes by the
 * declaration's encoding attribute.
 */
#include "platform/xml_document/xml_document.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/charset.h"
#include "platform/unicode.h"
#include "platform/xml_document/character_references.h"

namespace quelvo {

namespace {

// Every line of `text` (split at CR LF, lone CR and lone LF) followed by CR LF.
std::u16string LinesText(std::u16string_view text) {
  // Each break adds at most one character when it becomes CR LF, so this count sizes the buffer
  // once.
  std::size_t breaks = 0;
  for (char16_t c : text) breaks += c == u'\n' || c == u'\r';
  std::u16string out;
  out.reserve(text.size() + breaks + 2);
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t stop = i;
    while (stop < n && text[stop] != u'\r' && text[stop] != u'\n') ++stop;
    out.append(text.data() + i, stop - i);
    out += u"\r\n";
    i = stop;
    // A CR LF pair counts as one break, so "a\r\nb\n" gives "a\r\nb\r\n"; a trailing break adds no
    // empty line, and empty text gives empty output.
    if (i < n) i += (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
  }
  return out;
}

// Latin-1 bytes of `text` when every character fits in one byte.
bool TryNarrowLatin1(std::u16string_view text, std::string& out) {
  // On false, `out` is left partly filled; SaveToStream then writes nothing from it.
  out.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] > 0xFF) return false;
    out[i] = static_cast<char>(text[i]);
  }
  return true;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The encoding named by an XML declaration at the start of `bytes` (read as
// ASCII), or empty.
std::string DeclaredEncoding(std::string_view bytes) {
  // Only a declaration in an ASCII-compatible encoding at byte 0 is seen; UTF-16 without a mark
  // gives empty.
  if (bytes.substr(0, 5) != "<?xml") return {};
  // With no "?>", find gives npos and the whole input is searched.
  std::string_view head = bytes.substr(0, bytes.find("?>"));
  std::size_t at = head.find("encoding");
  if (at == std::string_view::npos) return {};
  at = head.find_first_of("\"'", at);
  if (at == std::string_view::npos) return {};
  // The value ends at the same kind of quote that opened it: `encoding='UTF-8'` gives "utf-8".
  std::size_t end = head.find(head[at], at + 1);
  if (end == std::string_view::npos) return {};
  return Lower(std::string(head.substr(at + 1, end - at - 1)));
}

bool IsUtf16Name(const std::string& name) { return name == "utf-16" || name == "utf16" || name == "unicode"; }

std::u16string DecodeUtf16(std::string_view bytes, bool big_endian) {
  // An odd trailing byte is dropped.
  std::u16string out(bytes.size() / 2, u'\0');
  for (std::size_t k = 0; k < out.size(); ++k) {
    // `big_endian` picks which byte of each pair is high: little-endian "\x41\x00" gives hi 0x00,
    // lo 0x41, so u'A'.
    auto hi = static_cast<unsigned char>(bytes[2 * k + (big_endian ? 0 : 1)]);
    auto lo = static_cast<unsigned char>(bytes[2 * k + (big_endian ? 1 : 0)]);
    out[k] = static_cast<char16_t>(hi << 8 | lo);
  }
  return out;
}

// Decodes by byte-order mark; true when there was one.
bool DecodeByMark(std::string_view bytes, std::u16string& out) {
  // The UTF-8 path is strict and raises EEncodingError on malformed bytes.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    out = Utf8ToUtf16(bytes.substr(3));
  } else if (bytes.substr(0, 2) == "\xFF\xFE") {
    out = DecodeUtf16(bytes.substr(2), false);
  } else if (bytes.substr(0, 2) == "\xFE\xFF") {
    out = DecodeUtf16(bytes.substr(2), true);
  } else {
    return false;
  }
  return true;
}

void WriteUtf16Le(TStream& stream, std::u16string_view text) {
  // The mark FF FE comes first, then each unit low byte first.
  std::string bytes = "\xFF\xFE";
  bytes.reserve(2 + text.size() * 2);
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  stream.WriteBytes(bytes);
}

}  // namespace

// ---- lines and activation ----

void TXMLDocument::ClearLines() {
  lines_.clear();
  // Active tokens index into `text_`, so it is only dropped while inactive.
  if (lines_in_text_) {
    lines_in_text_ = false;
    if (!active_) text_.clear();
  }
}

void TXMLDocument::AddLine(std::u16string_view line) {
  // The lines are copied out of `text_` so that appending never touches the text the tokens point
  // into.
  if (lines_in_text_) {
    lines_ = text_;
    lines_in_text_ = false;
  }
  lines_ += line;
  lines_ += u"\r\n";
}

void TXMLDocument::LoadLinesFromStream(TStream& stream, std::string_view fallback_encoding) {
  std::string bytes = stream.ReadAll();
  std::u16string text;
  // A byte-order mark wins; otherwise the declared name if it is known, else the lowercased
  // fallback.
  if (!DecodeByMark(bytes, text)) {
    std::string declared = DeclaredEncoding(bytes);
    if (!IsKnownCharsetName(declared))
      declared = Lower(std::string(fallback_encoding));
    const SingleByteCharset* charset =
        declared.empty() ? nullptr : SingleByteCharset::ForDeclaredEncoding(declared);
    std::optional<std::u16string> utf8;
    // Strict UTF-8 is tried only for a UTF-8 name; malformed bytes fall through to the single-byte
    // charset for that name, if any, or to AnsiToUnicode.
    if (IsUtf8CharsetName(declared) && (utf8 = TryUtf8ToUtf16(bytes))) {
      text = std::move(*utf8);
    } else if (charset) {
      text = charset->Decode(bytes);
    } else {
      text = AnsiToUnicode(bytes);
    }
  }
  // The decoded text is stored as CR LF lines; activation state is not changed here.
  ClearLines();
  lines_ = LinesText(text);
}

void TXMLDocument::SetActive(bool active) {
  // Setting the current state again is a no-op.
  if (active == active_) return;
  if (!active) {
    // Deactivating hands the lines back from `text_` as parsed; token edits are cleared with
    // `tokens_` and `replacements_`.
    if (lines_in_text_) {
      lines_ = std::move(text_);
      lines_in_text_ = false;
    }
    text_.clear();
    tokens_.clear();
    replacements_.clear();
    active_ = false;
    return;
  }
  if (lines_in_text_) {
    lines_ = text_;
    lines_in_text_ = false;
  }
  // The lines move into `text_` through Parse; if it throws, `lines_in_text_` stays false.
  Parse(std::move(lines_));
  lines_.clear();
  lines_in_text_ = true;
}

void TXMLDocument::Parse(std::u16string text) {
  text_ = std::move(text);
  tokens_.clear();
  // Reserves about one token per 16 characters.
  tokens_.reserve(text_.size() / 16 + 16);
  replacements_.clear();
  // `active_` turns true only after tokenizing succeeds, so a throw leaves an inactive document
  // with no tokens.
  active_ = false;
  try {
    TokenizeXml(text_, (parse_options_ & poPreserveWhiteSpace) != 0, tokens_);
  } catch (...) {
    tokens_.clear();
    throw;
  }
  active_ = true;
}

void TXMLDocument::RequireActive() const {
  if (!active_) throw EXMLDocError("XML document is not active");
}

void TXMLDocument::ReparseOwnText(unsigned options) {
  // The text form of an active document parses back to the nodes it already
  // has, unless white space it kept is now to be dropped; then only the
  // options change.
  bool keeps_what_it_has =
      active_ && ((options & poPreserveWhiteSpace) || !(parse_options_ & poPreserveWhiteSpace));
  if (!keeps_what_it_has) {
    // Copied because the deactivation and ClearLines below clear the string Text() returned a
    // reference to.
    std::u16string text = Text();
    SetActive(false);
    ClearLines();
    SetParseOptions(options);
    AddLine(text);
    SetActive(true);
    return;
  }
  parse_options_ = options;
}

void TXMLDocument::Release() {
  SetActive(false);
  // Fresh empty objects free the buffers, which clear() would keep.
  lines_ = std::u16string();
  text_ = std::u16string();
  lines_in_text_ = false;
  tokens_ = std::vector<Token>();
  replacements_.clear();
}

const std::u16string& TXMLDocument::Text() {
  // Each call regenerates the lines from the tokens; the old buffer is freed first so only one
  // large copy exists at a time.
  if (active_) {
    lines_in_text_ = false;
    lines_.clear();
    lines_.shrink_to_fit();
    lines_ = SerialiseAsLines();
  }
  // The reference stays valid only until the next call that changes the lines or text.
  return lines_in_text_ ? text_ : lines_;
}

// ---- writing ----

std::u16string_view TXMLDocument::TokenXml(const Token& token) const {
  // For a replaced token, `begin` indexes `replacements_`, not `text_`.
  if (token.replaced) return replacements_[token.begin];
  return std::u16string_view(text_).substr(token.begin, token.end - token.begin);
}

void TXMLDocument::AppendRange(std::u16string& out, std::uint32_t first, std::uint32_t last) const {
  for (std::uint32_t k = first; k <= last; ++k) {
    const Token& t = tokens_[k];
    if (t.removed) {
      // A removed start tag jumps to its end tag, so the loop's increment moves past the whole
      // subtree.
      if (t.type == TXMLNodeType::Element && !t.end_tag) k = t.close;
      continue;
    }
    out += TokenXml(t);
  }
}

std::u16string TXMLDocument::Serialise() const {
  std::u16string out;
  out.reserve(text_.size() + 256);
  bool first = true;
  for (std::uint32_t k = 0; k < tokens_.size(); ++k) {
    const Token& t = tokens_[k];
    // Only top-level start tokens begin a range; top-level end tags are written with their start
    // tag.
    if (t.depth != 0 || t.end_tag) continue;
    std::uint32_t last = t.type == TXMLNodeType::Element ? t.close : k;
    if (!t.removed) {
      // Surviving top-level nodes are joined by CR LF; a removed one adds no separator.
      if (!first) out += u"\r\n";
      first = false;
      AppendRange(out, k, last);
    }
    k = last;
  }
  return out;
}

std::u16string TXMLDocument::SerialiseAsLines() const {
  // In blocks, so that only one copy of the document is ever made here.
  std::u16string out, block;
  out.reserve(text_.size() + text_.size() / 16 + 256);
  // `pending_cr` spans pieces, so a CR ending one token and an LF starting the next give one CR
  // LF: "a\r" then "\nb" gives "a\r\nb".
  bool pending_cr = false;
  auto append_lines = [&](std::u16string_view piece) {
    for (char16_t c : piece) {
      if (pending_cr) {
        pending_cr = false;
        if (c == u'\n') continue;
      }
      if (c == u'\r') {
        out += u"\r\n";
        pending_cr = true;
      } else if (c == u'\n') {
        out += u"\r\n";
      } else {
        out.push_back(c);
      }
    }
  };
  bool first = true;
  for (std::uint32_t k = 0; k < tokens_.size(); ++k) {
    const Token& t = tokens_[k];
    if (t.depth != 0 || t.end_tag) continue;
    std::uint32_t last = t.type == TXMLNodeType::Element ? t.close : k;
    if (!t.removed) {
      if (!first) append_lines(u"\r\n");
      first = false;
      for (std::uint32_t j = k; j <= last; ++j) {
        const Token& u = tokens_[j];
        if (u.removed) {
          if (u.type == TXMLNodeType::Element && !u.end_tag) j = u.close;
          continue;
        }
        append_lines(TokenXml(u));
      }
    }
    k = last;
  }
  // A non-empty result always ends with CR LF; an empty document stays empty.
  if (!out.empty() && !(out.size() >= 2 && out[out.size() - 1] == u'\n' && out[out.size() - 2] == u'\r'))
    out += u"\r\n";
  return out;
}

std::u16string TXMLDocument::Xml() const {
  RequireActive();
  return Serialise();
}

void TXMLDocument::SaveToStream(TStream& stream) {
  RequireActive();
  // Empty when there is no declaration or no encoding attribute, which is written as UTF-8.
  std::string encoding = Lower(Utf16ToUtf8(Encoding()));
  std::u16string text = Serialise();
  if (encoding.empty() || IsUtf8CharsetName(encoding)) {
    stream.WriteBytes(Utf16ToUtf8(text));
  } else if (IsUtf16Name(encoding)) {
    WriteUtf16Le(stream, text);
  } else if (const SingleByteCharset* charset = SingleByteCharset::Find(encoding)) {
    std::string bytes;
    // Latin-1 text with every character up to U+00FF is written byte for byte; other text goes
    // through EncodeWithCharacterReferences.
    if (charset->Name() == "iso-8859-1" && TryNarrowLatin1(text, bytes)) {
      stream.WriteBytes(bytes);
    } else {
      stream.WriteBytes(EncodeWithCharacterReferences(text, *charset));
    }
  } else {
    throw EXMLDocError("System does not support the specified encoding.");
  }
}

void TXMLDocument::LoadFromStream(TStream& stream) {
  std::string bytes = stream.ReadAll();
  std::u16string text;
  if (!DecodeByMark(bytes, text)) {
    std::string declared = DeclaredEncoding(bytes);
    if (declared.empty() || IsUtf8CharsetName(declared)) {
      std::optional<std::u16string> decoded = TryUtf8ToUtf16(bytes);
      if (!decoded)
        throw EDOMParseError("An invalid character was found in text content.\r\nLine: 1\r\n");
      text = std::move(*decoded);
    } else if (const SingleByteCharset* charset = SingleByteCharset::Find(declared)) {
      text = charset->Decode(bytes);
    } else {
      throw EDOMParseError("System does not support the specified encoding.\r\nLine: 1\r\n");
    }
  }
  // Deactivating first returns any lines held in `text_`; they are then dropped, and after parsing
  // the lines are read from `text_` again.
  SetActive(false);
  lines_.clear();
  Parse(std::move(text));
  lines_in_text_ = true;
}

// ---- the declaration ----

std::uint32_t TXMLDocument::DeclarationToken() const {
  // Only the first surviving top-level node counts, and only a PI whose target is exactly "xml"
  // followed by white space, so "<?xml-stylesheet" does not; `tokens_.size()` means none.
  for (std::uint32_t k = 0; k < tokens_.size(); ++k) {
    const Token& t = tokens_[k];
    if (t.removed || t.depth != 0 || t.end_tag) continue;
    if (t.type != TXMLNodeType::ProcessingInstruction) return static_cast<std::uint32_t>(tokens_.size());
    std::u16string_view xml = TokenXml(t);
    if (xml.size() > 5 && xml.substr(0, 5) == u"<?xml" &&
        (xml[5] == u' ' || xml[5] == u'\t' || xml[5] == u'\r' || xml[5] == u'\n'))
      return k;
    return static_cast<std::uint32_t>(tokens_.size());
  }
  return static_cast<std::uint32_t>(tokens_.size());
}

std::u16string TXMLDocument::DeclarationValue(std::u16string_view name) const {
  std::uint32_t k = DeclarationToken();
  if (k == tokens_.size()) return {};
  std::u16string_view xml = TokenXml(tokens_[k]);
  // The first occurrence of `name` anywhere in the declaration is taken; the value runs between
  // the next quote and the same quote after it.
  std::size_t at = xml.find(name);
  if (at == std::u16string_view::npos) return {};
  at = xml.find_first_of(u"\"'", at);
  std::size_t end = xml.find(xml[at], at + 1);
  return std::u16string(xml.substr(at + 1, end - at - 1));
}

std::u16string TXMLDocument::Encoding() const { return DeclarationValue(u"encoding"); }

void TXMLDocument::SetEncoding(std::u16string_view encoding) {
  RequireActive();
  std::u16string version = DeclarationValue(u"version");
  std::u16string standalone = DeclarationValue(u"standalone");
  // Rebuilt with the old version (1.0 when absent), the new encoding and any standalone value;
  // other content of the old declaration is not kept.
  std::u16string xml = u"<?xml version=\"" + (version.empty() ? u"1.0" : version) + u"\" encoding=\"" +
                       std::u16string(encoding) + u"\"";
  if (!standalone.empty()) xml += u" standalone=\"" + standalone + u"\"";
  xml += u"?>";
  replacements_.push_back(std::move(xml));
  std::uint32_t k = DeclarationToken();
  // With no declaration, a depth-0 token is put first and every `close` index shifts up by one.
  if (k == tokens_.size()) {
    for (Token& t : tokens_) ++t.close;
    tokens_.insert(tokens_.begin(), Token{TXMLNodeType::ProcessingInstruction, 0, 0, 0, 0});
    k = 0;
  }
  // Each call adds a new string to `replacements_`; older ones stay until Parse or deactivation
  // clears them.
  tokens_[k].replaced = true;
  tokens_[k].begin = static_cast<std::uint32_t>(replacements_.size() - 1);
  tokens_[k].end = 0;
}

// ---- nodes ----

std::vector<TXMLNode> TXMLDocument::ChildrenIn(std::uint32_t first, std::uint32_t last) {
  std::vector<TXMLNode> nodes;
  // Walks siblings in the inclusive range, jumping over each element's subtree through `close`;
  // removed nodes are jumped over too, and stray end tags are skipped.
  for (std::uint32_t k = first; k <= last && k < tokens_.size(); ++k) {
    const Token& t = tokens_[k];
    if (t.end_tag) continue;
    if (!t.removed) nodes.push_back(TXMLNode(this, k));
    if (t.type == TXMLNodeType::Element) k = t.close;
  }
  return nodes;
}

std::vector<TXMLNode> TXMLDocument::ChildNodes() {
  RequireActive();
  if (tokens_.empty()) return {};
  return ChildrenIn(0, static_cast<std::uint32_t>(tokens_.size() - 1));
}

TXMLNode TXMLDocument::DocumentElement() {
  // ChildNodes throws when inactive; an element that is not first among the top-level nodes is
  // still found.
  for (const TXMLNode& node : ChildNodes())
    if (node.NodeType() == TXMLNodeType::Element) return node;
  throw EXMLDocError("XML document has no document element");
}

TXMLNodeType TXMLNode::NodeType() const { return document_->tokens_[token_].type; }

std::u16string TXMLNode::NodeName() const {
  const auto& t = document_->tokens_[token_];
  std::u16string_view xml = document_->TokenXml(t);
  auto name_from = [&](std::size_t start) {
    // A name ends at white space, '/', '>', '?' or '[': "<a:b x='1'>" gives "a:b",
    // "<?xml-stylesheet ...?>" gives "xml-stylesheet".
    std::size_t end = xml.find_first_of(u" \t\r\n/>?[", start);
    return std::u16string(xml.substr(start, end == std::u16string_view::npos ? xml.size() - start : end - start));
  };
  switch (t.type) {
    case TXMLNodeType::Element: return name_from(1);
    case TXMLNodeType::ProcessingInstruction: return name_from(2);
    case TXMLNodeType::DocumentType: {
      // "<!DOCTYPE" is 9 characters; the name follows the white space after it.
      std::size_t start = xml.find_first_not_of(u" \t\r\n", 9);
      return name_from(start);
    }
    case TXMLNodeType::Text: return u"#text";
    case TXMLNodeType::CData: return u"#cdata-section";
    case TXMLNodeType::Comment: return u"#comment";
  }
  return {};
}

std::u16string TXMLNode::Xml() const {
  std::u16string out;
  const auto& t = document_->tokens_[token_];
  // An element covers its subtree through its end tag, with removed parts left out.
  document_->AppendRange(out, token_, t.type == TXMLNodeType::Element ? t.close : token_);
  return out;
}

std::vector<TXMLNode> TXMLNode::ChildNodes() const {
  const auto& t = document_->tokens_[token_];
  // A self-closing element has `close` equal to its own index and so no children; the range
  // excludes its start and end tags.
  if (t.type != TXMLNodeType::Element || t.close == token_) return {};
  return document_->ChildrenIn(token_ + 1, t.close - 1);
}

void TXMLNode::RemoveChild(const TXMLNode& child) {
  std::vector<TXMLNode> children = ChildNodes();
  // Only a surviving direct child is accepted.
  if (std::find(children.begin(), children.end(), child) == children.end())
    throw EXMLDocError("The node is not a child of this node");
  auto& tokens = document_->tokens_;
  std::uint32_t last = tokens[child.token_].type == TXMLNodeType::Element ? tokens[child.token_].close : child.token_;
  // Every token of the child's subtree is marked removed and stays in `tokens_`, so other token
  // indices stay valid.
  for (std::uint32_t k = child.token_; k <= last; ++k) tokens[k].removed = true;
}

}  // namespace quelvo
