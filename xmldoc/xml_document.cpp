#include "xmldoc/xml_document.h"

#include <algorithm>
#include <cstring>

#include "platform/ascii.h"
#include "platform/charset.h"
#include "platform/unicode.h"
#include "xmldoc/stored_text.h"
#include "xmldoc/xml_parse_reason.h"
#include "xmlsec/dom/xml_dom_builder.h"
#include "xmlsec/dom/xml_dom_document.h"
#include "xmlsec/dom/xml_parser.h"
#include "xmlsec/writer/character_references.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {

namespace {

// The line breaks of `text` that are a CR or an LF alone.
std::size_t CountLoneBreaks(std::string_view text) {
  std::size_t lone = 0;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '\n', end - p))); ++p)
    lone += p == begin || p[-1] != '\r';
  for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '\r', end - p))); ++p)
    lone += p + 1 == end || p[1] != '\n';
  return lone;
}

// Makes `text` its lines form in place: every line (split at CR LF, lone CR
// and lone LF) followed by CR LF. Text that has only CR LF breaks and ends
// with one stays as it is; a lone break takes one byte more, so the text is
// rewritten from its end, into the room its string has when there is enough.
// Neither byte occurs inside a UTF-8 sequence.
void MakeLines(std::string& text) {
  const std::size_t size = text.size();
  if (size == 0) return;
  std::size_t lone = CountLoneBreaks(text);
  const bool open_end = text.back() != '\r' && text.back() != '\n';
  const std::size_t grown = size + lone + (open_end ? 2 : 0);
  if (grown == size) return;
  text.resize(grown);
  char* const base = text.data();
  std::size_t w = grown;
  if (open_end) {
    base[--w] = '\n';
    base[--w] = '\r';
  }
  // Runs between lone breaks move right by the lone breaks still before them;
  // without a CR in the text (the usual case), every LF is one.
  const bool has_cr = std::memchr(base, '\r', size) != nullptr;
  std::size_t r = size;
  while (lone > 0) {
    std::size_t k = r;
    if (!has_cr) {
      k = static_cast<std::size_t>(static_cast<const char*>(memrchr(base, '\n', r)) - base);
    } else {
      while (true) {
        --k;
        const char c = base[k];
        if (c == '\n' && (k == 0 || base[k - 1] != '\r')) break;
        if (c == '\r' && (k + 1 == size || base[k + 1] != '\n')) break;
      }
    }
    const std::size_t run = r - k - 1;
    w -= run;
    std::memmove(base + w, base + k + 1, run);
    base[--w] = '\n';
    base[--w] = '\r';
    r = k;
    --lone;
  }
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

// Reads `bytes` as stored text by byte-order mark (dropped); true when
// there was one.
bool DecodeByMark(std::string& bytes, std::string& out, bool refuse_malformed = false) {
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    const std::string_view utf8 = std::string_view(bytes).substr(3);
    if (!IsWellFormedUtf8(utf8)) {
      if (refuse_malformed) RequireUtf8(utf8, 3);
      Utf8ToUtf16(utf8);  // raises: these bytes are not UTF-8
    }
    bytes.erase(0, 3);
    out = std::move(bytes);
  } else if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    std::u16string text = DecodeUtf16(std::string_view(bytes).substr(2), bytes[0] == '\xFE');
    if (refuse_malformed) RequirePairedSurrogates(text);
    out = StoredText(text);
  } else {
    return false;
  }
  return true;
}

// The stored text of a document's bytes as DecodeXmlText reads them.
std::string XmlBytesAsStoredText(std::string bytes) {
  std::string text;
  if (DecodeByMark(bytes, text)) return text;
  std::string declared = DeclaredEncoding(bytes);
  if (declared.empty() || IsUtf8CharsetName(declared)) {
    if (!IsWellFormedUtf8(bytes))
      throw EDOMParseError("An invalid character was found in text content.\r\nLine: 1\r\n");
    return bytes;
  }
  if (const SingleByteCharset* charset = SingleByteCharset::Find(declared)) return StoredTextOfBytes(bytes, *charset);
  throw EDOMParseError("System does not support the specified encoding.\r\nLine: 1\r\n");
}

}  // namespace

std::u16string DecodeXmlText(std::string_view bytes) { return TextOfStored(XmlBytesAsStoredText(std::string(bytes))); }

namespace {

// The declaration at the start of `text` (after a byte-order mark), or empty.
std::string_view DeclarationIn(std::string_view text) {
  std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  if (text.substr(start, 5) != "<?xml" || text.size() < start + 6) return {};
  char c = text[start + 5];
  if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return {};
  std::size_t end = text.find("?>", start);
  return end == std::string_view::npos ? std::string_view() : text.substr(start, end + 2 - start);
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

TXMLDocument::TXMLDocument() : spans_(std::make_unique<TElXMLSourceSpans>()) {}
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
  AppendStoredText(lines_, line);
  lines_ += "\r\n";
}

void TXMLDocument::LoadLinesFromStream(TStream& stream, std::string_view fallback_encoding,
                                       bool refuse_malformed) {
  LoadLinesFromBytes(stream.ReadAll(), fallback_encoding, refuse_malformed);
}

void TXMLDocument::LoadLinesFromBytes(std::string bytes, std::string_view fallback_encoding,
                                      bool refuse_malformed) {
  std::string text;
  if (!DecodeByMark(bytes, text, refuse_malformed)) {
    std::string declared = DeclaredEncoding(bytes);
    if (!IsKnownCharsetName(declared))
      declared = AsciiLowered(std::string(fallback_encoding));
    const SingleByteCharset* charset =
        declared.empty() ? nullptr : SingleByteCharset::ForDeclaredEncoding(declared);
    if (IsUtf8CharsetName(declared) && IsWellFormedUtf8(bytes)) {
      text = std::move(bytes);  // UTF-8 already: kept as it came
    } else if (refuse_malformed && IsUtf8CharsetName(declared)) {
      RequireUtf8(bytes, 0);  // raises: these bytes are not UTF-8
    } else {
      text = StoredTextOfBytes(bytes, charset ? *charset : SingleByteCharset::Ansi());
    }
  }
  std::string().swap(bytes);  // the bytes are text now
  ClearLines();
  MakeLines(text);
  lines_ = std::move(text);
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
    spans_->clear();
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

void TXMLDocument::Parse(std::string text) {
  text_ = std::move(text);
  active_ = false;
  // A new tree each time: the old one's memory goes with it.
  tree_ = std::make_unique<TElXMLDOMDocument>();
  spans_->clear();
  changed_.clear();
  start_tags_.clear();
  declaration_.clear();
  kept_white_space_ = (parse_options_ & poPreserveWhiteSpace) != 0;
  TElXMLTextParseOptions options;
  options.dropBlankText = !kept_white_space_;
  options.spans = spans_.get();
  TElXMLParser parser(*tree_, text_, options);
  try {
    parser.Parse();
  } catch (const EXMLDOMParseError& e) {
    tree_.reset();
    spans_->clear();
    throw EDOMParseError(ParseFailureMessage(e.Failure(), text_));
  } catch (...) {
    tree_.reset();
    spans_->clear();
    throw;
  }
  declaration_ = std::string(DeclarationIn(text_));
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
    std::string text = active_ ? SerialiseAsLines() : lines_in_text_ ? text_ : lines_;
    SetActive(false);
    ClearLines();
    SetParseOptions(options);
    lines_ = std::move(text);  // the text form as the one line
    lines_ += "\r\n";
    SetActive(true);
    return;
  }
  parse_options_ = options;
}

void TXMLDocument::Release() {
  SetActive(false);
  // Swapped, not assigned: assigning an empty string keeps the capacity.
  std::string().swap(lines_);
  std::string().swap(text_);
  lines_in_text_ = false;
  spans_->clear();
  std::string().swap(declaration_);
}

std::u16string TXMLDocument::Text() {
  if (active_) {
    lines_in_text_ = false;
    lines_.clear();
    lines_.shrink_to_fit();
    lines_ = SerialiseAsLines();
  }
  return TextOfStored(lines_in_text_ ? text_ : lines_);
}

std::size_t TXMLDocument::HandOverTree(TElXMLDOMDocument& engine) {
  RequireActive();
  const std::u16string version = DeclarationValue("version");
  const std::u16string standalone = DeclarationValue("standalone");
  engine.Swap(*tree_);
  // The text form puts a line break between top-level nodes (and after the
  // declaration); loading it makes each one a text node of the document.
  bool after = !declaration_.empty();
  for (TElXMLDOMNode* child = engine.FirstChild(); child; child = child->NextSibling()) {
    if (after) TElXMLDOMBuilder::InsertBefore(&engine, engine.CreateTextNode(u"\n"), child);
    after = true;
  }
  engine.FXMLVersion = version;
  engine.FOriginalEncoding = DeclarationValue("encoding");
  engine.FStandAlone = standalone == u"yes" ? 1 : standalone == u"no" ? 0 : -1;
  const std::size_t size = text_.size();
  Release();
  return size;
}

// ---- writing ----

std::u16string TXMLDocument::Xml() const {
  RequireActive();
  return TextOfStored(Serialise());
}

void TXMLDocument::SaveToStream(TStream& stream) {
  RequireActive();
  std::string encoding = AsciiLowered(Utf16ToUtf8(Encoding()));
  if (encoding.empty() || IsUtf8CharsetName(encoding)) {
    std::string bytes = Serialise();
    ReplaceLoneSurrogates(bytes);
    stream.WriteBytes(bytes);
    return;
  }
  std::u16string text = TextOfStored(Serialise());
  if (IsUtf16Name(encoding)) {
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
  std::string text = XmlBytesAsStoredText(stream.ReadAll());
  SetActive(false);
  lines_.clear();
  Parse(std::move(text));
  lines_in_text_ = true;
}

void TXMLDocument::LoadLinesAsXml(TStream& stream) { LoadLinesAsXml(stream.ReadAll()); }

void TXMLDocument::LoadLinesAsXml(std::string bytes) {
  std::string text = XmlBytesAsStoredText(std::move(bytes));
  ClearLines();
  MakeLines(text);
  lines_ = std::move(text);
}

// ---- the declaration ----

std::u16string TXMLDocument::DeclarationValue(std::string_view name) const {
  std::string_view xml = declaration_;
  std::size_t at = xml.find(name);
  if (at == std::string_view::npos) return {};
  at = xml.find_first_of("\"'", at);
  std::size_t end = xml.find(xml[at], at + 1);
  return TextOfStored(xml.substr(at + 1, end - at - 1));
}

std::u16string TXMLDocument::Encoding() const { return DeclarationValue("encoding"); }

void TXMLDocument::SetEncoding(std::u16string_view encoding) {
  RequireActive();
  std::u16string version = DeclarationValue("version");
  std::u16string standalone = DeclarationValue("standalone");
  std::u16string xml = u"<?xml version=\"" + (version.empty() ? u"1.0" : version) + u"\" encoding=\"" +
                       std::u16string(encoding) + u"\"";
  if (!standalone.empty()) xml += u" standalone=\"" + standalone + u"\"";
  xml += u"?>";
  declaration_ = StoredText(xml);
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
