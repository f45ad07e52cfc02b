/*
 * Builds a DOM tree from a stream, a UTF-16 text or a UTF-8 text by scanning the decoded bytes in
 * the input's window. Parse reads the optional declaration and then the items around the single
 * document element. ParseElementTree walks the elements in a loop, not by recursion: open elements
 * and entity expansions are frames on stack_, and while a replacement text is read, in_ is swapped
 * for an input over it and suspended_ keeps the outer inputs. Namespace declarations are pushed at
 * each start tag and popped with their frame, and names and blank runs met recently are cached by
 * their bytes. Every error goes through Fail, which throws EXMLDOMParseError.
 */
#include "xmlsec/dom/xml_parser.h"

#include <algorithm>
#include <array>

#include "platform/ascii.h"
#include "platform/unicode.h"
#include "xmlsec/codec/xml_codec.h"
#include "xmlsec/dom/internal/xml_dom_links.h"
#include "xmlsec/dom/xml_attribute_values.h"
#include "xmlsec/dom/xml_dtd_reader.h"
#include "xmlsec/dom/xml_entity_text.h"
#include "xmlsec/dom/xml_utf8_scan.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

// Attribute lists longer than this get a hash set for the duplicate check.
constexpr std::size_t kLinearAttributeCheck = 16;
// Deeper documents are refused: no invoice comes near it, and the namespace
// fix-up of every later pass over the tree costs time in proportion to the
// depth for each element.
constexpr std::size_t kMaxNestingDepth = 10000;

}  // namespace

TElXMLParser::TElXMLParser(TElXMLDOMDocument& doc, TStream& stream, const std::u16string& defaultEncoding,
                           bool normalizeNEL)
    : doc_(doc), arena_(doc.Arena()), chars_(TElXMLNameChars::Tables()) {
  int skip = 0;
  // Detect sets skip; a non-zero value is taken as a byte order mark when deciding whether the
  // declaration may switch the codec.
  std::unique_ptr<TElXMLCodec> codec = TElXMLCodec::Detect(stream, defaultEncoding, &skip);
  // UTF-16 is recognised from the first bytes alone; such input cannot have
  // been read with any other codec, whatever its declaration says.
  codec_from_signature_ = skip > 0 || dynamic_cast<TElXMLUnicodeCodec*>(codec.get()) != nullptr;
  // The budget is based on the bytes left from the current position, not on the whole stream.
  std::int64_t size = stream.Size() - stream.Position();
  expansion_budget_ = ExpansionBudget(size);
  in_ = std::make_unique<TElXMLInput>(stream, std::move(codec), skip, normalizeNEL);
  // Bound returns these two arena strings as pointers when no declaration binds a prefix, so they
  // are created once for each parse.
  empty_uri_ = arena_.Uri(u"");
  xml_uri_ = arena_.Uri(kXmlNamespaceURI);
}

TElXMLParser::TElXMLParser(TElXMLDOMDocument& doc, std::u16string_view text, const TElXMLTextParseOptions& options)
    : doc_(doc), arena_(doc.Arena()), chars_(TElXMLNameChars::Tables()) {
  // The text's char16_t units are handed to the stream as bytes, two per character, which is why
  // SourceIndex halves positions for this input.
  text_stream_ = std::make_unique<TBytesViewStream>(
      std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t)));
  text_input_ = true;
  codec_from_signature_ = true;  // the text is what it is, whatever its declaration names
  drop_blank_text_ = options.dropBlankText;
  spans_ = options.spans;
  expansion_budget_ = ExpansionBudget(static_cast<std::int64_t>(text.size() * sizeof(char16_t)));
  // A leading U+FEFF is passed over as two bytes, one unit; the Unicode codec is always used,
  // whatever the declaration names.
  const int skip = !text.empty() && text[0] == 0xFEFF ? 2 : 0;
  in_ = std::make_unique<TElXMLInput>(*text_stream_, std::make_unique<TElXMLUnicodeCodec>(), skip, true);
  empty_uri_ = arena_.Uri(u"");
  xml_uri_ = arena_.Uri(kXmlNamespaceURI);
}

TElXMLParser::TElXMLParser(TElXMLDOMDocument& doc, std::string_view utf8Text, const TElXMLTextParseOptions& options)
    : doc_(doc), arena_(doc.Arena()), chars_(TElXMLNameChars::Tables()) {
  text_stream_ = std::make_unique<TBytesViewStream>(utf8Text);
  text_input_ = true;
  // Kept so that SourceIndex can look at the bytes around a position; a non-null data pointer
  // marks UTF-8 text input.
  utf8_text_ = utf8Text;
  codec_from_signature_ = true;  // the text is what it is, whatever its declaration names
  drop_blank_text_ = options.dropBlankText;
  spans_ = options.spans;
  // As much room as the text's UTF-16 form would be given, whatever its bytes.
  expansion_budget_ = ExpansionBudget(static_cast<std::int64_t>(utf8Text.size() * sizeof(char16_t)));
  const int skip = utf8Text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  auto codec = std::make_unique<TElXMLUTF8Codec>();
  codec->SetReadsFEFFAndFFFE(true);
  in_ = std::make_unique<TElXMLInput>(*text_stream_, std::move(codec), skip, true);
  empty_uri_ = arena_.Uri(u"");
  xml_uri_ = arena_.Uri(kXmlNamespaceURI);
}

TElXMLParser::~TElXMLParser() = default;

// One million characters plus ten per input byte; a negative size counts as zero. A 2000-byte
// stream gets 1020000.
std::size_t TElXMLParser::ExpansionBudget(std::int64_t inputBytes) {
  return 1000000 + 10 * static_cast<std::size_t>(std::max<std::int64_t>(inputBytes, 0));
}

// Never returns. The failure is recorded at the position just after the current character and
// thrown with the two arguments copied, so views into parser buffers may be passed.
void TElXMLParser::Fail(TElXMLParseError error, std::u16string_view first, std::u16string_view second) {
  TElXMLParseFailure failure{error, std::u16string(first), std::u16string(second), in_->PositionAfterCurrent()};
  if (text_input_) {
    // Inside a replacement text the reference itself is where it failed.
    if (!suspended_.empty()) in_ = std::move(suspended_.front());
    failure.textIndex = SourceIndex();
  }
  throw EXMLDOMParseError(std::move(failure));
}

// Gives an index into the text that was parsed: a byte index for UTF-8, a UTF-16 unit index for
// UTF-16. At the end of the input it gives the text's length.
std::uint32_t TElXMLParser::SourceIndex() {
  if (utf8_text_.data()) {
    if (in_->AtEnd()) return static_cast<std::uint32_t>(in_->PositionAfterCurrent());
    // Where the character before ends; a CR LF pair reads as one line feed
    // that ends after the CR.
    auto at = static_cast<std::size_t>(in_->PositionBeforeCurrent());
    // For "a\r\nb" with b current, the line feed ends at 2, which is the LF's index; this step
    // makes it 3, where b starts.
    if (at > 0 && at < utf8_text_.size() && utf8_text_[at] == '\n' && utf8_text_[at - 1] == '\r') ++at;
    return static_cast<std::uint32_t>(at);
  }
  // UTF-16 text parsing reads two bytes per character; positions are byte ends.
  if (in_->AtEnd()) return static_cast<std::uint32_t>(in_->PositionAfterCurrent() / 2);
  // A current unit that starts at byte 6 ends at 8, so this gives 8 / 2 - 1 = 3.
  return static_cast<std::uint32_t>(in_->PositionAfterCurrent() / 2 - 1);
}

// A span starts with end 0; CloseSpan sets its end later. For elements, open_spans_ keeps the
// span's index until the end tag.
void TElXMLParser::OpenSpan(TElXMLDOMNode* node, std::uint32_t begin) {
  spans_->push_back({node, begin, 0});
}

// Called after the node's source has been read, so the span's end is the index just past it.
void TElXMLParser::RecordLeaf(TElXMLDOMNode* node, std::uint32_t begin) {
  OpenSpan(node, begin);
  CloseSpan(spans_->size() - 1);
}

void TElXMLParser::CloseSpan(std::size_t span) {
  (*spans_)[span].end = SourceIndex();
}

std::u16string_view TElXMLParser::TextOf(std::string_view run) {
  // The run's byte count is always enough room: no character takes fewer UTF-8 bytes than UTF-16
  // units. The view returned lasts only until text_units_ is used again.
  char16_t* units = UnitRoom(text_units_, run.size());
  char32_t bad;
  const std::size_t length = WindowTextToUtf16(run, units, bad);
  // A NUL fails as kNulCharacter and any other bad character as kInvalidCharacter, so the message
  // tells the two apart.
  if (bad != kNoBadCharacter) Fail(bad == 0 ? TElXMLParseError::kNulCharacter : TElXMLParseError::kInvalidCharacter);
  return {units, length};
}

TElXMLStoredText TElXMLParser::StoreText(std::string_view run) {
  bool ascii;
  const char32_t bad = CheckWindowText(run, ascii);
  if (bad != kNoBadCharacter) Fail(bad == 0 ? TElXMLParseError::kNulCharacter : TElXMLParseError::kInvalidCharacter);
  // The ASCII flag that the check reports is passed on to the arena's store.
  return arena_.Store(run, ascii);
}

char16_t* TElXMLParser::UnitRoom(std::vector<char16_t>& buffer, std::size_t units) {
  // Grown, never cut or cleared: resizing down and up again would fill it.
  if (buffer.size() < units) buffer.resize(std::max(units, 2 * buffer.size()));
  return buffer.data();
}

// ---- scanning ----

namespace {

// What an ASCII byte is to the scanner; bytes from 0x80 up are parts of
// other characters and have no class.
enum : std::uint8_t { kNameStartByte = 1, kNameByte = 2, kBlankByte = 4, kTextStopByte = 8 };

const std::uint8_t* ByteClasses() {
  // Built once, on first use, from the name and blank rules for ASCII only; high bytes keep no
  // class, so the scanners decode them on their own.
  static const auto table = [] {
    std::array<std::uint8_t, 256> t{};
    for (unsigned c = 0; c < 0x80; ++c) {
      if (TElXMLNameChars::IsNameStart(static_cast<char16_t>(c))) t[c] |= kNameStartByte;
      if (TElXMLNameChars::IsNameChar(static_cast<char16_t>(c))) t[c] |= kNameByte;
      if (IsXmlBlank(static_cast<char16_t>(c))) t[c] |= kBlankByte;
    }
    t['<'] |= kTextStopByte;
    t['&'] |= kTextStopByte;
    // '<', '&' and NUL end a text run, so ReadText hands markup, references and NUL back to the
    // element loop.
    t[0] |= kTextStopByte;
    return t;
  }();
  return table.data();
}

const std::uint8_t* const kByteClass = ByteClasses();

}  // namespace

template <class Extent>
std::string_view TElXMLParser::ScanExtent(Extent extent) {
  TElXMLInput& in = *in_;
  std::size_t start = in.Cur();
  bool spilled = false;
  for (;;) {
    const auto* data = reinterpret_cast<const unsigned char*>(in.Data());
    const std::size_t end = in.End();
    const std::size_t i = extent(data, in.Cur(), end);
    in.SetCur(i);
    // An index before end means a stop byte was found inside this window.
    if (i < end) break;
    // The run reaches the end of the window: keep it, decode more, go on.
    if (!spilled) {
      // Cleared only at the first spill, so pieces from several windows add up.
      token_.clear();
      spilled = true;
    }
    token_.append(in.Data() + start, i - start);
    if (!in.Refill()) return token_;
    start = in.Cur();
  }
  if (!spilled) return std::string_view(in.Data() + start, in.Cur() - start);
  token_.append(in.Data() + start, in.Cur() - start);
  return token_;
}

template <class Stop>
std::string_view TElXMLParser::ScanRun(Stop stop) {
  return ScanExtent([&stop](const unsigned char* data, std::size_t i, std::size_t end) {
    while (i < end && !stop(data[i])) ++i;
    return i;
  });
}

bool TElXMLParser::IsNameStartHere() {
  const unsigned char c = Current();
  // ASCII is decided by the table alone.
  if (c < 0x80) return kByteClass[c] & kNameStartByte;
  const auto* p = reinterpret_cast<const unsigned char*>(in_->Data()) + in_->Cur();
  const char32_t code = DecodeUtf8Char(p, Utf8SequenceLength(c));
  // A multi-byte character is decoded in place; characters above U+FFFF are accepted without the
  // table check.
  return code > 0xFFFF || chars_.IsNameStart(static_cast<char16_t>(code));
}

std::string_view TElXMLParser::ScanName() {
  return ScanExtent([this](const unsigned char* data, std::size_t i, std::size_t end) {
    for (;;) {
      while (i < end && (kByteClass[data[i]] & kNameByte)) ++i;
      // An ASCII byte that stopped the inner loop has failed the table check, so the name ends
      // here.
      if (i == end || data[i] < 0x80) return i;
      const std::size_t size = Utf8SequenceLength(data[i]);
      const char32_t code = DecodeUtf8Char(data + i, size);
      // As in IsNameStartHere, characters above U+FFFF count as name characters.
      if (code <= 0xFFFF && !chars_.IsNameChar(static_cast<char16_t>(code))) return i;
      i += size;
    }
  });
}

// The result lives in name_units_ and is overwritten by the next name read; bad characters are not
// reported here.
std::u16string_view TElXMLParser::ReadName() {
  const std::string_view bytes = ScanName();
  char16_t* units = UnitRoom(name_units_, bytes.size());
  char32_t bad;
  return {units, WindowTextToUtf16(bytes, units, bad)};
}

// A document repeats few names many times: the last ones met are kept by
// their bytes, so most names are found without converting or hashing them.
TElXMLParser::RecentName& TElXMLParser::RecentSlot(std::string_view bytes) {
  const std::size_t n = bytes.size();
  // Every empty name shares slot 0.
  if (n == 0) return recent_names_[0];
  const auto at = [&bytes](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(bytes[i])); };
  // The slot comes from the length and the first, middle and last bytes: for "ab" it is (2×31 +
  // 97×7 + 98×3 + 98) % size = 1133 % size. A collision simply replaces the slot's entry.
  return recent_names_[(n * 31 + at(0) * 7 + at(n / 2) * 3 + at(n - 1)) % recent_names_.size()];
}

const TElXMLName* TElXMLParser::ReadQualifiedName(TElXMLParseError notQualified) {
  const std::string_view bytes = ScanName();
  const std::size_t n = bytes.size();
  RecentName& recent = RecentSlot(bytes);
  // A hit needs a name in the slot and equal bytes, so a collision costs only a conversion. Only
  // names that passed CheckQualifiedName enter a slot, so a hit needs no check.
  if (recent.name && recent.bytes == bytes) return recent.name;
  char16_t* units = UnitRoom(name_units_, n);
  char32_t bad;
  const std::u16string_view qname(units, WindowTextToUtf16(bytes, units, bad));
  CheckQualifiedName(qname, notQualified);
  recent.bytes.assign(bytes);
  // The arena gives the interned name; the slot keeps it together with the bytes it was read from.
  recent.name = arena_.Name(qname);
  return recent.name;
}

// Returns whether any blank was skipped, across window refills. Callers use this to require white
// space between pseudo-attributes and before attributes.
bool TElXMLParser::SkipBlanks() {
  bool skipped = false;
  for (;;) {
    const auto* data = reinterpret_cast<const unsigned char*>(in_->Data());
    std::size_t i = in_->Cur();
    const std::size_t end = in_->End();
    while (i < end && (kByteClass[data[i]] & kBlankByte)) ++i;
    skipped = skipped || i != in_->Cur();
    in_->SetCur(i);
    if (i < end || !in_->Refill()) return skipped;
  }
}

// Scans to each occurrence of the terminator's first byte. If the whole terminator follows, it is
// consumed and true is returned; otherwise that byte is kept and the scan goes on. With "a-b-->"
// and "-->" the first '-' is kept and out ends as "a-b". At the end of input it returns false,
// with out holding everything read.
bool TElXMLParser::ReadUntil(std::string_view terminator, std::string& out) {
  out.clear();
  const unsigned char first = static_cast<unsigned char>(terminator[0]);
  for (;;) {
    out.append(ScanRun([first](unsigned char c) { return c == first; }));
    if (in_->AtEnd()) return false;
    if (in_->LookingAt(terminator)) {
      in_->Advance(terminator.size());
      return true;
    }
    out.push_back(static_cast<char>(Current()));
    in_->Advance();
  }
}

// ---- document level ----

void TElXMLParser::Parse() {
  // Reset so that a document parsed again keeps nothing from before; FStandAlone stays -1 unless a
  // standalone value is read.
  doc_.FXMLVersion.clear();
  doc_.FOriginalEncoding.clear();
  doc_.FStandAlone = -1;
  doc_.fExpandedEntityCharacters = 0;
  // "<?xml-stylesheet" and the like are instructions, not the declaration.
  if (in_->LookingAt("<?xml") && in_->Ensure(6) && IsXmlBlank(in_->Data()[in_->Cur() + 5])) ParseDeclaration();
  TElXMLInput& in = *in_;
  bool seen_element = false;
  while (!in.AtEnd()) {
    const unsigned char c = Current();
    if (c == '<') {
      if (in.LookingAt("<!DOCTYPE")) {
        if (seen_element) Fail(TElXMLParseError::kDocumentTypeAfterElement);
        ParseDocumentType();
      } else if (in.LookingAt("<?")) {
        ReadInstruction(&doc_);
      } else if (in.LookingAt("<!--")) {
        ReadComment(&doc_);
      } else {
        if (seen_element) Fail(TElXMLParseError::kSecondDocumentElement);
        ParseElementTree();
        seen_element = true;
      }
    } else if (kByteClass[c] & kBlankByte) {
      if (text_input_)
        SkipBlanks();  // the component keeps no white space outside the document element
      else
        ReadText(&doc_);
    } else {
      // Any other byte at the top level, including text after the document element, fails.
      Fail(TElXMLParseError::kElementExpected);
    }
  }
  // An empty input, or one holding only comments, instructions and a doctype, fails here.
  if (!seen_element) Fail(TElXMLParseError::kNoDocumentElement);
}

// Parse has already seen "<?xml". version is required; encoding and standalone are optional and
// only in that order. next_word returns false for an absent word, so an unknown or misplaced
// pseudo-attribute reaches the final check and fails as kDeclarationEnd.
void TElXMLParser::ParseDeclaration() {
  TElXMLInput& in = *in_;
  in.Advance(5);
  auto read_quote = [&] {
    if (in.AtEnd() || (Current() != '"' && Current() != '\'')) Fail(TElXMLParseError::kDeclarationQuote);
    const char16_t quote = Current();
    in.Advance();
    return quote;
  };
  auto expect_equals = [&] {
    SkipBlanks();
    if (in.AtEnd() || Current() != '=') Fail(TElXMLParseError::kDeclarationEquals);
    in.Advance();
    SkipBlanks();
  };
  auto close_quote = [&](char16_t quote) {
    // The quote is passed as a one-unit view, which Fail copies.
    if (in.AtEnd() || Current() != quote) Fail(TElXMLParseError::kDeclarationValue, {&quote, 1});
    in.Advance();
  };
  // Each pseudo-attribute after the first needs white space before it.
  bool blank = false;
  auto next_word = [&](std::string_view word) {
    if (!in.LookingAt(word)) return false;
    if (!blank) Fail(TElXMLParseError::kDeclarationBlank);
    in.Advance(word.size());
    return true;
  };

  SkipBlanks();
  if (!in.LookingAt("version")) Fail(TElXMLParseError::kDeclarationVersion);
  in.Advance(7);
  expect_equals();
  char16_t quote = read_quote();
  // The scan stops at the first byte not allowed in a version, so a wrong character there is
  // reported by close_quote as a missing quote.
  std::u16string version(TextOf(ScanRun([](unsigned char c) {
    return !(IsAsciiLetter(c) || IsAsciiDigit(c) || c == '.' || c == '-' || c == '_' || c == ':');
  })));
  if (version.empty()) Fail(TElXMLParseError::kDeclarationValue, {&quote, 1});
  close_quote(quote);
  doc_.FXMLVersion = version;
  // Records whether white space follows the value, for next_word's check of the next
  // pseudo-attribute.
  blank = SkipBlanks();

  if (next_word("encoding")) {
    expect_equals();
    quote = read_quote();
    // The encoding name must start with an ASCII letter; later bytes may also be digits, '.', '-'
    // or '_'.
    if (in.AtEnd() || !IsAsciiLetter(Current())) Fail(TElXMLParseError::kDeclarationEncoding);
    std::u16string name(TextOf(ScanRun([](unsigned char c) {
      return !(IsAsciiLetter(c) || IsAsciiDigit(c) || c == '.' || c == '-' || c == '_');
    })));
    close_quote(quote);
    blank = SkipBlanks();
    doc_.FOriginalEncoding = name;
    // A declared encoding overrides the default; a byte order mark (or
    // UTF-16 recognised from the first bytes) is stronger.
    if (!codec_from_signature_ && !EqualsIgnoringAsciiCase(name, in.Codec().Name()))
      in.SwitchCodec(TElXMLCodec::GetCodec(name));
  }

  if (next_word("standalone")) {
    expect_equals();
    quote = read_quote();
    std::u16string q(1, quote);
    const std::string q8(1, static_cast<char>(quote));
    // The value and its closing quote are matched together, so 4 bytes are passed for yes and 3
    // for no.
    if (in.LookingAt("yes" + q8)) {
      doc_.FStandAlone = 1;
      in.Advance(4);
    } else if (in.LookingAt("no" + q8)) {
      doc_.FStandAlone = 0;
      in.Advance(3);
    } else {
      Fail(TElXMLParseError::kDeclarationStandalone, q);
    }
  }
  SkipBlanks();
  if (!in.LookingAt("?>")) Fail(TElXMLParseError::kDeclarationEnd);
  in.Advance(2);
}

// Reads the name, an optional SYSTEM or PUBLIC identifier and an optional internal subset, and
// appends the doctype node to the document. The subset is then handed to TElXMLDTDReader. Only
// after that is doctype_ set, which turns on defaults, tokenized attributes and entity expansion
// for the element tree.
void TElXMLParser::ParseDocumentType() {
  if (doc_.DocumentType()) Fail(TElXMLParseError::kDuplicateDocumentType);
  TElXMLInput& in = *in_;
  const std::uint32_t begin = RecordingSpans() ? SourceIndex() : 0;
  auto fail = [this]() { Fail(TElXMLParseError::kDocumentTypeSyntax); };
  in.Advance(9);
  // At least one blank must follow "<!DOCTYPE".
  if (in.AtEnd() || !IsXmlBlank(Current())) fail();
  SkipBlanks();
  if (in.AtEnd() || !IsNameStartHere()) fail();
  auto* doctype = arena_.New<TElXMLDOMDocumentType>();
  doctype->fNodeName = std::u16string(ReadName());
  auto read_literal = [&](std::u16string& out) {
    SkipBlanks();
    if (in.AtEnd() || (Current() != '"' && Current() != '\'')) fail();
    const unsigned char quote = Current();
    in.Advance();
    out.clear();
    // A literal may hold any byte but its own quote, including the other quote mark.
    AppendWindowTextAsUtf16(out, ScanRun([quote](unsigned char c) { return c == quote; }));
    if (in.AtEnd()) fail();
    in.Advance();
  };
  SkipBlanks();
  if (in.LookingAt("SYSTEM")) {
    in.Advance(6);
    read_literal(doctype->fSystemID);
  } else if (in.LookingAt("PUBLIC")) {
    in.Advance(6);
    read_literal(doctype->fPublicID);
    SkipBlanks();
    // After a public identifier, the system literal is optional.
    if (!in.AtEnd() && (Current() == '"' || Current() == '\'')) read_literal(doctype->fSystemID);
  }
  SkipBlanks();
  if (!in.AtEnd() && Current() == '[') {
    in.Advance();
    // The subset runs to the first "]" outside literals, comments and
    // instructions.
    std::string subset;
    for (;;) {
      if (in.AtEnd()) fail();
      const char c = static_cast<char>(Current());
      if (c == ']') {
        in.Advance();
        break;
      }
      // A quoted literal is copied whole, so a ']' inside it does not end the subset.
      if (c == '"' || c == '\'') {
        in.Advance();
        subset.push_back(c);
        subset.append(ScanRun([c](unsigned char x) { return x == static_cast<unsigned char>(c); }));
        if (in.AtEnd()) fail();
        subset.push_back(c);
        in.Advance();
      } else if (in.LookingAt("<!--") || in.LookingAt("<?")) {
        // The bytes show which of the two openers matched: "<!" means a comment.
        bool comment = Current() == '<' && Next() == '!';
        std::string body;
        in.Advance(comment ? 4 : 2);
        if (!ReadUntil(comment ? "-->" : "?>", body)) fail();
        subset.append(comment ? "<!--" : "<?").append(body).append(comment ? "-->" : "?>");
      } else {
        subset.push_back(c);
        in.Advance();
      }
    }
    AppendWindowTextAsUtf16(doctype->fInternalSubset, subset);
    // Kept for as long as the document: entities are views into it.
    doctype->fInternalSubset.shrink_to_fit();
    doctype->fHasInternalSubset = true;
    SkipBlanks();
  }
  if (in.AtEnd() || Current() != '>') fail();
  in.Advance();
  TElXMLDOMLinks::AppendFast(&doc_, doctype);
  if (RecordingSpans()) RecordLeaf(doctype, begin);
  // A false result from the reader fails as a doctype syntax error, with the node already
  // appended.
  if (!TElXMLDTDReader(*doctype, arena_).Read(doctype->fInternalSubset)) fail();
  doctype_ = doctype;
}

// ---- elements ----

void TElXMLParser::ParseElementTree() {
  // The first start tag pushes a frame unless it is "<a/>", in which case the loop never runs. The
  // loop then dispatches on the next byte until every element and entity frame is closed.
  StartElement(&doc_);
  while (!stack_.empty()) {
    TElXMLInput& in = *in_;
    if (in.AtEnd()) {
      // The end of a replacement text closes its entity frame and resumes the outer input.
      if (!suspended_.empty()) {
        EndEntity();
        continue;
      }
      // Input that ends inside an element is no document: closing what is
      // open would sign a document the client never sent.
      std::u16string names;
      std::size_t listed = 0;
      // Entity frames are not listed. After 20 names the list ends with ", ...".
      for (const Frame& frame : stack_) {
        if (frame.entity) continue;
        if (!names.empty()) names += u", ";
        if (++listed > 20) {
          names += u"...";
          break;
        }
        names += frame.element->fName->Qualified();
      }
      Fail(TElXMLParseError::kNotClosed, names);
    }
    TElXMLDOMElement* parent = stack_.back().element;
    char16_t c = Current();
    if (c == '<') {
      // The byte after '<' must be available; a lone '<' at the end fails.
      if (!in.Ensure(2)) Fail(TElXMLParseError::kUnexpectedEnd);
      char16_t next = in.Data()[in.Cur() + 1];
      if (next == '/') {
        // An element that a replacement text opens ends in it, and the other
        // way round.
        if (stack_.back().entity) Fail(TElXMLParseError::kEntityEndsElement);
        in.Advance(2);
        const std::string_view bytes = ScanName();
        // If the slot still holds the open element's name with the same bytes, the end tag matches
        // without a conversion. Otherwise the names are compared as UTF-16, so a slot replaced
        // since the start tag costs only the conversion.
        const RecentName& recent = RecentSlot(bytes);
        if (recent.name != parent->fName || recent.bytes != bytes) {
          char16_t* units = UnitRoom(name_units_, bytes.size());
          char32_t bad;
          const std::u16string_view name(units, WindowTextToUtf16(bytes, units, bad));
          const std::u16string_view open = parent->fName->Qualified();
          if (name != open) Fail(TElXMLParseError::kEndTagMismatch, name, open);
        }
        // White space is allowed between the end tag's name and '>'.
        SkipBlanks();
        if (in.AtEnd() || Current() != '>') Fail(TElXMLParseError::kEndTagClose);
        in.Advance();
        EndElement();
      } else if (next == '?') {
        ReadInstruction(parent);
      } else if (next == '!') {
        if (in.LookingAt("<![CDATA["))
          ReadCDATA(parent);
        else if (in.LookingAt("<!--"))
          ReadComment(parent);
        else
          Fail(TElXMLParseError::kBadMarkup);
      } else {
        StartElement(parent);
      }
    } else if (c == '&') {
      // A reference in content may start an entity expansion instead of making a node.
      ReadReference(parent);
    } else if (c == 0) {
      // NUL is no XML character; taking it for the end of the data would
      // drop the rest of the document silently.
      Fail(TElXMLParseError::kNulCharacter);
    } else {
      ReadText(parent);
    }
  }
}

// Called with in_ at '<'; begin is taken first, so the span starts at '<'. A '>' pushes a frame
// holding the namespace mark, so EndElement can pop this element's declarations. "/>" resolves the
// declarations and pops them at once.
void TElXMLParser::StartElement(TElXMLDOMNode* parent) {
  TElXMLInput& in = *in_;
  const bool recording = RecordingSpans();
  const std::uint32_t begin = recording ? SourceIndex() : 0;
  in.Advance();  // "<"
  if (in.AtEnd()) Fail(TElXMLParseError::kUnexpectedEnd);
  if (!IsNameStartHere()) Fail(TElXMLParseError::kNameStart);
  const TElXMLName* name = ReadQualifiedName(TElXMLParseError::kNotQualifiedElement);
  // The declared defaults for this element name are charged against the expansion budget once per
  // element met.
  if (doctype_) ChargeDefaults(name->Qualified());
  auto* element = arena_.New<TElXMLDOMElement>(name, empty_uri_);
  TElXMLDOMLinks::AppendFast(parent, element);
  if (recording) OpenSpan(element, begin);
  // clear() sweeps every bucket: after one long attribute list that would
  // cost the list's length again at every later start tag.
  attribute_names_.Clear();
  for (;;) {
    bool blank = SkipBlanks();
    if (in.AtEnd()) Fail(TElXMLParseError::kStartTagEnd);
    char16_t c = Current();
    if (c == '>') {
      // Entity frames count toward the depth too.
      if (stack_.size() >= kMaxNestingDepth) Fail(TElXMLParseError::kNestedTooDeeply);
      in.Advance();
      // The mark is taken before FinishStartTag pushes this element's declarations, so popping
      // back to it removes exactly those.
      stack_.push_back({element, namespaces_.Size()});
      FinishStartTag(element);
      // References in attribute values record no spans, so the last span is still this element's.
      if (recording) open_spans_.push_back(spans_->size() - 1);
      return;
    }
    if (c == '/' && in.Ensure(2) && in.Data()[in.Cur() + 1] == '>') {
      in.Advance(2);
      std::size_t mark = namespaces_.Size();
      FinishStartTag(element);
      PopDeclarations(mark);
      if (recording) CloseSpan(spans_->size() - 1);
      return;
    }
    if (!IsNameStartHere())
      Fail(blank ? TElXMLParseError::kAttributeName : TElXMLParseError::kAttributeNameNoBlank);
    // An attribute right after the previous value, with no white space between, fails.
    if (!blank) Fail(TElXMLParseError::kAttributeBlank);
    ReadAttribute(element);
  }
}

void TElXMLParser::FinishStartTag(TElXMLDOMElement* element) {
  // Declarations are pushed before any prefix is resolved, so a prefix may be bound by a
  // declaration later in the same start tag.
  if (element->fFirstAttribute) PushDeclarations(element);
  CheckPrefixesBound(element);
  // An element without a prefix gets the nearest default declaration, or the empty namespace.
  element->fNamespaceURI = Bound(element->fName->Prefix());
  for (TElXMLDOMNode* a = element->fFirstAttribute; a; a = a->fNextSibling) {
    auto* attr = static_cast<TElXMLDOMAttr*>(a);
    const std::u16string_view prefix = attr->fName->Prefix();
    // Unprefixed attributes, and declarations, whose prefix is xmlns (the bare one included), keep
    // the empty namespace.
    if (!prefix.empty() && prefix != u"xmlns") attr->fNamespaceURI = Bound(prefix);
  }
}

// Prefixes resolve against the declarations of the whole start tag; one
// that nothing binds leaves the name without a namespace, which Namespaces
// in XML does not allow.
void TElXMLParser::CheckPrefixesBound(TElXMLDOMElement* element) {
  auto bound = [this](std::u16string_view prefix) {
    // The xml and xmlns prefixes count as bound without any declaration.
    if (prefix.empty() || prefix == u"xml" || prefix == u"xmlns") return true;
    return namespaces_.Top(prefix) != namespaces_.kNone;
  };
  if (!bound(element->fName->Prefix())) Fail(TElXMLParseError::kUndeclaredPrefix, element->fName->Prefix());
  for (TElXMLDOMNode* a = element->fFirstAttribute; a; a = a->fNextSibling) {
    const std::u16string_view prefix = static_cast<TElXMLDOMAttr*>(a)->fName->Prefix();
    if (!bound(prefix)) Fail(TElXMLParseError::kUndeclaredPrefix, prefix);
  }
}

void TElXMLParser::EndElement() {
  // Pops the declarations to the frame's mark before the frame goes, then closes the element's
  // span.
  PopDeclarations(stack_.back().scope_mark);
  stack_.pop_back();
  if (RecordingSpans()) {
    CloseSpan(open_spans_.back());
    open_spans_.pop_back();
  }
}

void TElXMLParser::ReadAttribute(TElXMLDOMElement* element) {
  TElXMLInput& in = *in_;
  const TElXMLName* name = ReadQualifiedName(TElXMLParseError::kNotQualifiedAttribute);
  // A bare "xmlns" is interned again as prefix "xmlns" with an empty local part, so
  // PushDeclarations treats it as the default declaration and the check below leaves it out.
  if (name->Qualified() == u"xmlns") name = arena_.Name(u"xmlns", u"");
  auto* attr = arena_.New<TElXMLDOMAttr>(name, empty_uri_);
  SkipBlanks();
  if (in.AtEnd() || Current() != '=') Fail(TElXMLParseError::kAttributeEquals);
  in.Advance();
  SkipBlanks();
  if (in.AtEnd() || (Current() != '"' && Current() != '\'')) Fail(TElXMLParseError::kAttributeQuote);
  const unsigned char quote = Current();
  // The quote used is kept on the node.
  TElXMLDOMLinks::SetFlag(attr, TElXMLDOMAttr::kApostrophe, quote == '\'');
  in.Advance();
  for (;;) {
    // A run stops at the quote, a reference or '<', which may not stand in a value.
    std::string_view bytes = ScanRun([quote](unsigned char c) { return c == quote || c == '&' || c == '<'; });
    if (!bytes.empty()) {
      auto* text = arena_.New<TElXMLDOMText>();
      text->fNodeValue = HasLiteralWhitespace(bytes) ? StoreText(WhitespaceAsSpaces(bytes)) : StoreText(bytes);
      TElXMLDOMLinks::AppendFast(attr, text);
    }
    // Input that ends inside a value fails.
    if (in.AtEnd()) Fail(TElXMLParseError::kUnexpectedEnd);
    if (Current() == quote) {
      in.Advance();
      break;
    }
    if (Current() == '<') Fail(TElXMLParseError::kAttributeLessThan);
    ReadReference(attr);
  }
  if (doctype_ && doctype_->HasTokenizedAttributes() && doctype_->IsTokenizedAttribute(element->TagName(), name->Qualified())) {
    // The value as one text, its spaces collapsed; references are resolved
    // first, so a space one gives counts too.
    std::u16string collapsed = CollapseSpaces(attr->NodeValue());
    // The old children are dropped by unlinking them all at once; a value of only spaces ends up
    // with no child.
    attr->fFirstChild = nullptr;
    if (!collapsed.empty()) {
      auto* text = arena_.New<TElXMLDOMText>();
      text->fNodeValue = arena_.Store(collapsed);
      TElXMLDOMLinks::AppendFast(attr, text);
    }
  }
  // A prefixed declaration with an empty value, such as xmlns:p="", fails; xmlns="" is allowed
  // because its local part is empty.
  if (name->Prefix() == u"xmlns" && !name->Local().empty() && !attr->fFirstChild) Fail(TElXMLParseError::kEmptyPrefixBinding);

  // An attribute name may stand once in a start tag.
  TElXMLDOMAttr* last = element->LastAttribute();
  // The last attribute's fIndex plus one is the number of attributes read so far.
  std::size_t count = last ? static_cast<std::size_t>(last->fIndex) + 1 : 0;
  bool seen = true;
  // From 16 attributes on, the hash set is filled once from the attributes so far. Insert
  // returning false marks a repeat, and only then does the loop below run to find and report it.
  // Below 16, seen stays true and every attribute is compared. Names are compared as pointers.
  if (count >= kLinearAttributeCheck) {
    if (attribute_names_.Empty())
      for (TElXMLDOMNode* a = element->fFirstAttribute; a; a = a->fNextSibling)
        attribute_names_.Insert(static_cast<TElXMLDOMAttr*>(a)->fName);
    seen = !attribute_names_.Insert(name);
  }
  for (TElXMLDOMNode* a = element->fFirstAttribute; seen && a; a = a->fNextSibling)
    if (static_cast<TElXMLDOMAttr*>(a)->fName == name)
      Fail(TElXMLParseError::kDuplicateAttribute, name->Local().empty() ? name->Prefix() : std::u16string_view(name->Qualified()));
  TElXMLDOMLinks::AppendAttribute(element, attr);
}

void TElXMLParser::ReadText(TElXMLDOMNode* parent) {
  const bool recording = RecordingSpans();
  const std::uint32_t begin = recording ? SourceIndex() : 0;
  const std::string_view bytes = ScanRun([](unsigned char c) { return (kByteClass[c] & kTextStopByte) != 0; });
  const auto is_blank = [](char c) { return (kByteClass[static_cast<unsigned char>(c)] & kBlankByte) != 0; };
  // bytes[0] exists because the callers get here only on a byte outside the stop class.
  const bool blank = is_blank(bytes[0]) && std::all_of(bytes.begin(), bytes.end(), is_blank);
  // Indentation repeats throughout a document; it is stored once, and the
  // last runs met are known by their bytes.
  TElXMLStoredText stored;
  if (blank) {
    // The slot comes from the length and the first and last bytes: "\n  " gives (3×7 + 10 + 32×3)
    // % size = 127 % size. A slot whose bytes match reuses its shared stored text.
    RecentBlank& recent = recent_blanks_[(bytes.size() * 7 + static_cast<unsigned char>(bytes[0]) +
                                          static_cast<unsigned char>(bytes.back()) * 3) %
                                         recent_blanks_.size()];
    if (recent.bytes != bytes) {
      recent.bytes.assign(bytes);
      recent.text = arena_.StoreShared(bytes);
    }
    stored = recent.text;
  } else {
    stored = StoreText(bytes);
  }
  if (blank && drop_blank_text_ && !in_->AtEnd() && Current() == '<') {
    // White space between two pieces of markup; a reference before or
    // after it makes it part of a text.
    TElXMLDOMNode* previous = parent->LastChild();
    // With drop_blank_text_ set, blank text before markup stays only right after a text or a
    // reference; otherwise it is dropped, although it has already been stored.
    if (!previous || (previous->NodeType() != ntText && previous->NodeType() != ntEntityReference)) return;
  }
  auto* text = arena_.New<TElXMLDOMText>();
  text->fNodeValue = stored;
  TElXMLDOMLinks::AppendFast(parent, text);
  if (recording) RecordLeaf(text, begin);
}

// Character references and entity names become reference nodes, unless an internal entity holding
// markup is expanded in element content. For "&#x41;" the name is "#x41" and the stored value is
// "$41".
void TElXMLParser::ReadReference(TElXMLDOMNode* parent) {
  TElXMLInput& in = *in_;
  const bool recording = RecordingSpans() && parent->NodeType() != ntAttribute;
  const std::uint32_t begin = recording ? SourceIndex() : 0;
  in.Advance();  // "&"
  std::u16string name;
  std::string value;  // as stored: ASCII digits, or the name's bytes
  bool ascii = true;
  if (!in.AtEnd() && Current() == '#') {
    in.Advance();
    bool hex = !in.AtEnd() && Current() == 'x';
    if (hex) in.Advance();
    const std::string_view digits = ScanRun([hex](unsigned char c) {
      return !(IsAsciiDigit(c) || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))));
    });
    if (digits.empty()) Fail(TElXMLParseError::kEmptyCharacterReference);
    name = hex ? u"#x" : u"#";
    name.append(digits.begin(), digits.end());
    value = hex ? "$" : "";
    value.append(digits);
    // Only a character that may stand in a document may be referenced.
    std::uint32_t code = 0;
    for (const char d : digits) {
      // d | 0x20 makes a hex letter lower case.
      std::uint32_t digit = d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10;
      // The code is capped at 0x110000 at each step, so a long digit string cannot overflow and
      // still counts as no character.
      code = std::min<std::uint32_t>(code * (hex ? 16 : 10) + digit, 0x110000);
    }
    bool character = code == 9 || code == 10 || code == 13 || (code >= 0x20 && code <= 0xD7FF) ||
                     (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
    // An out-of-range code fails here only when ';' follows; otherwise the check below fails it as
    // a missing semicolon.
    if (!character && !in.AtEnd() && Current() == ';') Fail(TElXMLParseError::kInvalidCharacterReference);
  } else {
    if (in.AtEnd() || !IsNameStartHere()) Fail(TElXMLParseError::kEntityNameStart);
    const std::string_view bytes = ScanName();
    value.assign(bytes);
    char16_t* units = UnitRoom(name_units_, bytes.size());
    char32_t bad;
    name.assign(units, WindowTextToUtf16(bytes, units, bad));
    // The counts are equal only when every byte is ASCII, since any multi-byte character gives
    // fewer units than bytes.
    ascii = name.size() == bytes.size();
  }
  if (in.AtEnd() || Current() != ';') Fail(TElXMLParseError::kReferenceSemicolon);
  // Checked before ';' is passed, so the failure points at the reference. A predefined entity name
  // passes.
  if (name[0] != '#' && !PredefinedEntityCharacter(name)) RefuseUnexpandable(name);
  in.Advance();
  // ChargeExpansion runs for every named reference, in attribute values too. Only an entity
  // holding markup in element content is expanded; all others stay reference nodes.
  if (name[0] != '#' && ChargeExpansion(name) && parent->NodeType() == ntElement) {
    BeginEntity(static_cast<TElXMLDOMElement*>(parent), name);
    return;
  }
  auto* ref = arena_.New<TElXMLDOMEntityReference>(arena_.Name(u"", name), arena_.StoreRecent(value, ascii));
  TElXMLDOMLinks::AppendFast(parent, ref);
  if (recording) RecordLeaf(ref, begin);
}

// An entity that is not internal cannot be carried: an external one is
// never read (nothing is fetched), an undeclared one has no text at all.
// Either would be dropped silently from what is signed, so the document is
// refused, as it is for an internal entity that refers to one.
void TElXMLParser::RefuseUnexpandable(std::u16string_view name) {
  // An internal entity whose text refers to nothing outside is accepted.
  const TElXMLInternalEntity* entity = doctype_ ? doctype_->ExpandInternalEntity(name) : nullptr;
  if (entity && !entity->refersOutside) return;
  // missing is the name that cannot be read: the referenced name itself when it is undeclared, or
  // else the one that the entity's text refers to.
  std::u16string_view missing = entity ? doctype_->OutsideReferenceOf(*entity) : name;
  if (doctype_)
    for (const TElXMLDOMEntity* declared : doctype_->Entities())
      if (declared->Name() == missing) Fail(TElXMLParseError::kExternalEntity, missing, declared->SystemID());
  Fail(TElXMLParseError::kUndefinedEntity, missing);
}

void TElXMLParser::ChargeDefaults(std::u16string_view element) {
  // Capping at budget + 1 keeps the sum from overflowing while it still goes over: with a budget
  // of 1000000, a count of 5000000 becomes 1000001 and fails.
  std::size_t added = std::min(doctype_->DefaultCharactersFor(element), expansion_budget_ + 1);
  if (added == 0) return;
  // Declared defaults multiply like entities: every element of the name
  // gets them when written.
  if (expanded_ + added > expansion_budget_) Fail(TElXMLParseError::kDefaultsLimit);
  doc_.fExpandedEntityCharacters = expanded_ += added;
}

bool TElXMLParser::ChargeExpansion(std::u16string_view name) {
  const TElXMLInternalEntity* entity = doctype_ ? doctype_->ExpandInternalEntity(name) : nullptr;
  if (!entity) return false;
  // A reference inside a replacement text is part of the outer one's count.
  if (suspended_.empty()) {
    // The same cap as in ChargeDefaults.
    std::size_t expanded = expanded_ + std::min(entity->expandedLength, expansion_budget_ + 1);
    if (expanded > expansion_budget_) Fail(TElXMLParseError::kExpansionLimit);
    doc_.fExpandedEntityCharacters = expanded_ = expanded;
  }
  // Returns whether the entity holds markup; a name without an internal entity gives false and is
  // never expanded.
  return entity->holdsMarkup;
}

// The replacement text is read as content in place of the reference, as
// XML has it, so markup declared in an entity stays markup.
void TElXMLParser::BeginEntity(TElXMLDOMElement* parent, std::u16string_view name) {
  // ReadReference calls this only after ChargeExpansion has found the entity. The entity frame
  // carries the parent element and the namespace mark, so content of the text is appended to that
  // element; the outer input waits in suspended_ until EndEntity.
  const std::optional<std::u16string_view> text = doctype_->FindInternalEntity(name);
  stack_.push_back({parent, namespaces_.Size(), true});
  suspended_.push_back(std::move(in_));
  in_ = std::make_unique<TElXMLInput>(*text);
}

void TElXMLParser::EndEntity() {
  // The end of the replacement text was reached while an element opened in it is still the top
  // frame.
  if (!stack_.back().entity) Fail(TElXMLParseError::kEntityLeavesElementOpen);
  stack_.pop_back();
  in_ = std::move(suspended_.back());
  suspended_.pop_back();
}

// At most one colon, and neither first nor last: "a:b" passes, while ":b", "a:" and "a:b:c" fail;
// a name without a colon passes.
void TElXMLParser::CheckQualifiedName(std::u16string_view name, TElXMLParseError notQualified) {
  std::size_t colon = name.find(':');
  if (colon == std::u16string_view::npos) return;
  if (colon == 0 || colon + 1 == name.size() || name.find(':', colon + 1) != std::u16string_view::npos)
    Fail(notQualified, name);
}

void TElXMLParser::ReadComment(TElXMLDOMNode* parent) {
  const bool recording = RecordingSpans();
  const std::uint32_t begin = recording ? SourceIndex() : 0;
  in_->Advance(4);
  // scratch_ is shared with CDATA and instructions; it holds the body only until the next of these
  // is read.
  if (!ReadUntil("-->", scratch_)) Fail(TElXMLParseError::kUnexpectedEnd);
  auto* comment = arena_.New<TElXMLDOMComment>();
  comment->fNodeValue = StoreText(scratch_);
  TElXMLDOMLinks::AppendFast(parent, comment);
  if (recording) RecordLeaf(comment, begin);
}

void TElXMLParser::ReadCDATA(TElXMLDOMNode* parent) {
  const bool recording = RecordingSpans();
  const std::uint32_t begin = recording ? SourceIndex() : 0;
  in_->Advance(9);
  if (!ReadUntil("]]>", scratch_)) Fail(TElXMLParseError::kUnexpectedEnd);
  auto* cdata = arena_.New<TElXMLDOMCDATASection>();
  cdata->fNodeValue = StoreText(scratch_);
  TElXMLDOMLinks::AppendFast(parent, cdata);
  if (recording) RecordLeaf(cdata, begin);
}

void TElXMLParser::ReadInstruction(TElXMLDOMNode* parent) {
  const bool recording = RecordingSpans();
  const std::uint32_t begin = recording ? SourceIndex() : 0;
  in_->Advance(2);
  if (!ReadUntil("?>", scratch_)) Fail(TElXMLParseError::kUnexpectedEnd);
  std::u16string text;
  const char32_t bad = AppendWindowTextAsUtf16(text, scratch_);
  std::size_t target_end = 0;
  // The target is the leading run of name characters: "xml-stylesheet href" gives target_end 14,
  // so it is not reserved.
  if (text.empty() || !chars_.IsNameStart(text[0])) Fail(TElXMLParseError::kInstructionTarget);
  while (target_end < text.size() && chars_.IsNameChar(text[target_end])) ++target_end;
  // A target spelled xml in any letter case is reserved: a declaration
  // anywhere but at the very start is misplaced.
  if (target_end == 3 && (text[0] | 0x20) == 'x' && (text[1] | 0x20) == 'm' && (text[2] | 0x20) == 'l')
    Fail(TElXMLParseError::kMisplacedDeclaration);
  // White space separates the target from the data.
  if (target_end < text.size() && !IsXmlBlank(text[target_end])) Fail(TElXMLParseError::kInstructionBlank);
  // Bad characters are checked only after the target, so a bad target is reported first.
  if (bad != 0xFFFFFFFF) Fail(bad == 0 ? TElXMLParseError::kNulCharacter : TElXMLParseError::kInvalidCharacter);
  auto* pi = arena_.New<TElXMLDOMProcessingInstruction>(arena_.Name(u"", std::u16string_view(text).substr(0, target_end)));
  pi->fNodeValue = StoreText(scratch_);
  TElXMLDOMLinks::AppendFast(parent, pi);
  if (recording) RecordLeaf(pi, begin);
}

// ---- namespaces ----

void TElXMLParser::PushDeclarations(TElXMLDOMElement* element) {
  // Each xmlns attribute binds its local part (empty for the default declaration) to its value,
  // interned by the arena, in attribute order.
  for (TElXMLDOMNode* a = element->fFirstAttribute; a; a = a->fNextSibling) {
    auto* attr = static_cast<TElXMLDOMAttr*>(a);
    if (attr->fName->Prefix() == u"xmlns") namespaces_.Bind(attr->fName->Local(), arena_.Uri(attr->NodeValue()));
  }
}

// The nearest binding wins; without one, "xml" gets the xml namespace and any other prefix gets
// the empty one.
const std::u16string* TElXMLParser::Bound(std::u16string_view prefix) const {
  if (const std::u16string* const* uri = namespaces_.Nearest(prefix)) return *uri;
  return prefix == u"xml" ? xml_uri_ : empty_uri_;
}

}  // namespace quelvo
