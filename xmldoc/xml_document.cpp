#include "xmldoc/xml_document.h"

#include <algorithm>
#include <optional>

#include "platform/ascii.h"
#include "platform/charset.h"
#include "platform/unicode.h"
#include "xmldoc/xml_parse_reason.h"
#include "xmlsec/dom/xml_dom_builder.h"
#include "xmlsec/dom/xml_dom_document.h"
#include "xmlsec/dom/xml_parser.h"
#include "xmlsec/writer/character_references.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {

namespace {

// Every line of `text` (split at CR LF, lone CR and lone LF) followed by CR LF.
std::u16string LinesText(std::u16string_view text) {
  std::size_t breaks = 0;
  for (char16_t c : text) breaks += c == u'\n' || c == u'\r';
  // At most one CR LF for every break and one at the end: written in place,
  // cut to size after.
  std::u16string out(text.size() + breaks + 2, u'\0');
  char16_t* o = out.data();
  const char16_t* p = text.data();
  const char16_t* const end = p + text.size();
  while (p < end) {
    const char16_t* stop = p;
    while (stop < end && *stop != u'\r' && *stop != u'\n') ++stop;
    o = std::copy(p, stop, o);
    *o++ = u'\r';
    *o++ = u'\n';
    p = stop;
    if (p < end) p += (*p == u'\r' && p + 1 < end && p[1] == u'\n') ? 2 : 1;
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

// Latin-1 bytes of `text` when every character fits in one byte.
bool TryNarrowLatin1(std::u16string_view text, std::string& out) {
  out.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] > 0xFF) return false;
    out[i] = static_cast<char>(text[i]);
  }
  return true;
}

// The encoding named by an XML declaration at the start of `bytes` (read as
// ASCII), or empty.
std::string DeclaredEncoding(std::string_view bytes) {
  if (bytes.substr(0, 5) != "<?xml") return {};
  std::string_view head = bytes.substr(0, bytes.find("?>"));
  std::size_t at = head.find("encoding");
  if (at == std::string_view::npos) return {};
  at = head.find_first_of("\"'", at);
  if (at == std::string_view::npos) return {};
  std::size_t end = head.find(head[at], at + 1);
  if (end == std::string_view::npos) return {};
  return AsciiLowered(std::string(head.substr(at + 1, end - at - 1)));
}

bool IsUtf16Name(const std::string& name) { return name == "utf-16" || name == "utf16" || name == "unicode"; }

std::u16string DecodeUtf16(std::string_view bytes, bool big_endian) {
  std::u16string out(bytes.size() / 2, u'\0');
  for (std::size_t k = 0; k < out.size(); ++k) {
    auto hi = static_cast<unsigned char>(bytes[2 * k + (big_endian ? 0 : 1)]);
    auto lo = static_cast<unsigned char>(bytes[2 * k + (big_endian ? 1 : 0)]);
    out[k] = static_cast<char16_t>(hi << 8 | lo);
  }
  return out;
}

std::string Hex(unsigned value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
  return out;
}

// Raises unless `bytes` (which start at `offset` in the whole input) are
// well-formed UTF-8.
void RequireUtf8(std::string_view bytes, std::size_t offset) {
  std::size_t at = MalformedUtf8Offset(bytes);
  if (at == std::string_view::npos) return;
  throw EEncodingError("The document is not UTF-8: the byte 0x" + Hex(static_cast<unsigned char>(bytes[at]), 2) +
                       " at byte offset " + std::to_string(offset + at) + " starts no UTF-8 character");
}

// Raises when `text`, decoded from UTF-16 after a two-byte mark, holds a
// surrogate that is not half of a pair.
void RequirePairedSurrogates(std::u16string_view text) {
  for (std::size_t k = 0; k < text.size(); ++k) {
    char16_t c = text[k];
    if (c < 0xD800 || c > 0xDFFF) continue;
    if (c <= 0xDBFF && k + 1 < text.size() && text[k + 1] >= 0xDC00 && text[k + 1] <= 0xDFFF) {
      ++k;
      continue;
    }
    throw EEncodingError("The document holds a lone UTF-16 surrogate (U+" + Hex(c, 4) + ") at byte offset " +
                         std::to_string(2 + 2 * k));
  }
}

// Decodes by byte-order mark; true when there was one.
bool DecodeByMark(std::string_view bytes, std::u16string& out, bool refuse_malformed = false) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    std::optional<std::u16string> utf8 = TryUtf8ToUtf16(bytes.substr(3));
    if (!utf8 && refuse_malformed) RequireUtf8(bytes.substr(3), 3);
    out = utf8 ? std::move(*utf8) : Utf8ToUtf16(bytes.substr(3));
  } else if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
    out = DecodeUtf16(bytes.substr(2), bytes[0] == '\xFE');
    if (refuse_malformed) RequirePairedSurrogates(out);
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::u16string DecodeXmlText(std::string_view bytes) {
  std::u16string text;
  if (DecodeByMark(bytes, text)) return text;
  std::string declared = DeclaredEncoding(bytes);
  if (declared.empty() || IsUtf8CharsetName(declared)) {
    std::optional<std::u16string> decoded = TryUtf8ToUtf16(bytes);
    if (!decoded) throw EDOMParseError("An invalid character was found in text content.\r\nLine: 1\r\n");
    return std::move(*decoded);
  }
  if (const SingleByteCharset* charset = SingleByteCharset::Find(declared)) return charset->Decode(bytes);
  throw EDOMParseError("System does not support the specified encoding.\r\nLine: 1\r\n");
}

namespace {

// The declaration at the start of `text` (after a byte-order mark), or empty.
std::u16string_view DeclarationIn(std::u16string_view text) {
  std::size_t start = !text.empty() && text[0] == 0xFEFF ? 1 : 0;
  if (text.substr(start, 5) != u"<?xml" || text.size() < start + 6) return {};
  char16_t c = text[start + 5];
  if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') return {};
  std::size_t end = text.find(u"?>", start);
  return end == std::u16string_view::npos ? std::u16string_view() : text.substr(start, end + 2 - start);
}

void WriteUtf16Le(TStream& stream, std::u16string_view text) {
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

TXMLDocument::TXMLDocument() = default;
TXMLDocument::~TXMLDocument() = default;

void TXMLDocument::ClearLines() {
  lines_.clear();
  if (lines_in_text_) {
    lines_in_text_ = false;
    if (!active_) text_.clear();
  }
}

void TXMLDocument::AddLine(std::u16string_view line) {
  if (lines_in_text_) {
    lines_ = text_;
    lines_in_text_ = false;
  }
  lines_ += line;
  lines_ += u"\r\n";
}

void TXMLDocument::LoadLinesFromStream(TStream& stream, std::string_view fallback_encoding,
                                       bool refuse_malformed) {
  std::string bytes = stream.ReadAll();
  std::u16string text;
  if (!DecodeByMark(bytes, text, refuse_malformed)) {
    std::string declared = DeclaredEncoding(bytes);
    if (!IsKnownCharsetName(declared))
      declared = AsciiLowered(std::string(fallback_encoding));
    const SingleByteCharset* charset =
        declared.empty() ? nullptr : SingleByteCharset::ForDeclaredEncoding(declared);
    std::optional<std::u16string> utf8;
    if (IsUtf8CharsetName(declared) && (utf8 = TryUtf8ToUtf16(bytes))) {
      text = std::move(*utf8);
    } else if (refuse_malformed && IsUtf8CharsetName(declared)) {
      RequireUtf8(bytes, 0);  // raises: these bytes are not UTF-8
    } else if (charset) {
      text = charset->Decode(bytes);
    } else {
      text = AnsiToUnicode(bytes);
    }
  }
  std::string().swap(bytes);  // the bytes are text now
  ClearLines();
  lines_ = LinesText(text);
}

void TXMLDocument::SetActive(bool active) {
  if (active == active_) return;
  if (!active) {
    if (lines_in_text_) {
      lines_ = std::move(text_);
      lines_in_text_ = false;
    }
    text_.clear();
    tree_.reset();
    spans_.clear();
    changed_.clear();
    start_tags_.clear();
    declaration_.clear();
    active_ = false;
    return;
  }
  if (lines_in_text_) {
    lines_ = text_;
    lines_in_text_ = false;
  }
  Parse(std::move(lines_));
  lines_.clear();
  lines_in_text_ = true;
}

void TXMLDocument::Parse(std::u16string text) {
  text_ = std::move(text);
  active_ = false;
  // A new tree each time: the old one's memory goes with it.
  tree_ = std::make_unique<TElXMLDOMDocument>();
  spans_.clear();
  changed_.clear();
  start_tags_.clear();
  declaration_.clear();
  kept_white_space_ = (parse_options_ & poPreserveWhiteSpace) != 0;
  // Room for a node every eight characters, more than markup-dense
  // documents have: growing would copy the spans, and pages never written
  // are never touched.
  spans_.reserve(text_.size() / 8 + 16);
  TElXMLTextParseOptions options;
  options.dropBlankText = !kept_white_space_;
  options.spans = &spans_;
  TElXMLParser parser(*tree_, text_, options);
  try {
    parser.Parse();
  } catch (const EXMLDOMParseError& e) {
    tree_.reset();
    spans_ = std::vector<TElXMLSourceSpan>();
    throw EDOMParseError(ParseFailureMessage(e.Failure(), text_));
  } catch (...) {
    tree_.reset();
    spans_ = std::vector<TElXMLSourceSpan>();
    throw;
  }
  declaration_ = std::u16string(DeclarationIn(text_));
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
  lines_ = std::u16string();
  text_ = std::u16string();
  lines_in_text_ = false;
  spans_ = std::vector<TElXMLSourceSpan>();
  declaration_ = std::u16string();
}

const std::u16string& TXMLDocument::Text() {
  if (active_) {
    lines_in_text_ = false;
    lines_.clear();
    lines_.shrink_to_fit();
    lines_ = SerialiseAsLines();
  }
  return lines_in_text_ ? text_ : lines_;
}

std::size_t TXMLDocument::HandOverTree(TElXMLDOMDocument& engine) {
  RequireActive();
  const std::u16string version = DeclarationValue(u"version");
  const std::u16string standalone = DeclarationValue(u"standalone");
  engine.Swap(*tree_);
  // The text form puts a line break between top-level nodes (and after the
  // declaration); loading it makes each one a text node of the document.
  bool after = !declaration_.empty();
  for (TElXMLDOMNode* child = engine.FirstChild(); child; child = child->NextSibling()) {
    if (after) TElXMLDOMBuilder::InsertBefore(&engine, engine.CreateTextNode(u"\n"), child);
    after = true;
  }
  engine.FXMLVersion = version;
  engine.FOriginalEncoding = DeclarationValue(u"encoding");
  engine.FStandAlone = standalone == u"yes" ? 1 : standalone == u"no" ? 0 : -1;
  const std::size_t size = text_.size();
  Release();
  return size;
}

// ---- writing ----

std::u16string TXMLDocument::Xml() const {
  RequireActive();
  return Serialise();
}

void TXMLDocument::SaveToStream(TStream& stream) {
  RequireActive();
  std::string encoding = AsciiLowered(Utf16ToUtf8(Encoding()));
  std::u16string text = Serialise();
  if (encoding.empty() || IsUtf8CharsetName(encoding)) {
    stream.WriteBytes(Utf16ToUtf8(text));
  } else if (IsUtf16Name(encoding)) {
    WriteUtf16Le(stream, text);
  } else if (const SingleByteCharset* charset = SingleByteCharset::Find(encoding)) {
    std::string bytes;
    if (charset->Name() == "iso-8859-1" && TryNarrowLatin1(text, bytes)) {
      stream.WriteBytes(bytes);
    } else {
      try {
        stream.WriteBytes(EncodeWithCharacterReferences(text, *charset));
      } catch (const EElXMLUnencodableError& e) {
        throw EXMLDocError(e.Message());
      }
    }
  } else {
    throw EXMLDocError("System does not support the specified encoding.");
  }
}

void TXMLDocument::LoadFromStream(TStream& stream) {
  std::u16string text = DecodeXmlText(stream.ReadAll());
  SetActive(false);
  lines_.clear();
  Parse(std::move(text));
  lines_in_text_ = true;
}

void TXMLDocument::LoadLinesAsXml(TStream& stream) {
  std::u16string text = DecodeXmlText(stream.ReadAll());
  ClearLines();
  lines_ = LinesText(text);
}

// ---- the declaration ----

std::u16string TXMLDocument::DeclarationValue(std::u16string_view name) const {
  std::u16string_view xml = declaration_;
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
  std::u16string xml = u"<?xml version=\"" + (version.empty() ? u"1.0" : version) + u"\" encoding=\"" +
                       std::u16string(encoding) + u"\"";
  if (!standalone.empty()) xml += u" standalone=\"" + standalone + u"\"";
  xml += u"?>";
  declaration_ = std::move(xml);
}

// ---- nodes ----

std::vector<TXMLNode> TXMLDocument::ChildNodes() {
  RequireActive();
  return ChildrenOf(tree_.get());
}

TXMLNode TXMLDocument::DocumentElement() {
  RequireActive();
  TElXMLDOMElement* element = tree_->DocumentElement();
  if (!element) throw EXMLDocError("XML document has no document element");
  return TXMLNode(this, element);
}

}  // namespace quelvo
