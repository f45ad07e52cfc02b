#include "xmlsec/writer/character_references.h"

#include <cstdio>

#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The character at `i` (a surrogate pair as one) and the units it takes.
char32_t CodePointAt(std::u16string_view s, std::size_t i, std::size_t& units) {
  units = 1;
  char32_t code = s[i];
  if (IsHighSurrogate(s[i]) && i + 1 < s.size() && IsLowSurrogate(s[i + 1])) {
    code = 0x10000 + ((code - 0xD800) << 10) + (s[i + 1] - 0xDC00);
    units = 2;
  }
  return code;
}

// The characters that end a run of plain ASCII, per kind of markup.
struct StopTable : TCharacterReferenceEncoder::Stops {
  constexpr explicit StopTable(std::u16string_view chars) : Stops{} {
    for (char16_t c : chars) at[c] = true;
  }
};
constexpr StopTable kTextStops(u"<");
constexpr StopTable kTagStops(u"\"'>");
constexpr StopTable kDoubleQuotedStops(u"\"");
constexpr StopTable kSingleQuotedStops(u"'");
constexpr StopTable kCommentStops(u"->");
constexpr StopTable kCDataStops(u"]");
constexpr StopTable kInstructionStops(u"?>");
constexpr StopTable kDeclarationStops(u"[]>");

constexpr std::u16string_view kCommentStart = u"<!--";
constexpr std::u16string_view kCDataStart = u"<![CDATA[";

bool IsPrefixOf(std::u16string_view part, std::u16string_view whole) {
  return part.size() <= whole.size() && whole.substr(0, part.size()) == part;
}

}  // namespace

TCharacterReferenceEncoder::TCharacterReferenceEncoder(const SingleByteCharset& charset, std::string& out)
    : charset_(charset), out_(out), asciiTransparent_(charset.IsAsciiCompatible()) {
  for (char16_t c = 0; c < 0x80; ++c) {
    unsigned char byte;
    ascii_[c] = charset.FromUnicode(c, byte) ? static_cast<char>(byte) : '?';
  }
}

void TCharacterReferenceEncoder::Write(std::u16string_view text) {
  if (pendingHigh_) {
    char16_t held[2] = {pendingHigh_, text.empty() ? u'\0' : text.front()};
    pendingHigh_ = 0;
    if (text.empty()) {
      pendingHigh_ = held[0];
      return;
    }
    bool pair = IsLowSurrogate(held[1]);
    Process(std::u16string_view(held, pair ? 2 : 1));
    if (pair) text.remove_prefix(1);
  }
  if (!text.empty() && IsHighSurrogate(text.back())) {
    pendingHigh_ = text.back();
    text.remove_suffix(1);
  }
  Process(text);
}

void TCharacterReferenceEncoder::Finish() {
  if (pendingHigh_) {
    char16_t high = pendingHigh_;
    pendingHigh_ = 0;
    Process(std::u16string_view(&high, 1));
  }
  if (mode_ == Mode::kMarkup) DecideMarkup(true);
  if (mode_ == Mode::kCData) {
    // No "]]>" came: what is held back was content.
    FlushCDataBrackets(count_);
    count_ = 0;
    if (cdataEmpty_) AppendLiteral("<![CDATA[");
  }
  mode_ = Mode::kText;
}

void TCharacterReferenceEncoder::Process(std::u16string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    switch (mode_) {
      case Mode::kText: i = Text(s, i); break;
      case Mode::kMarkup: i = Markup(s, i); break;
      case Mode::kTag: i = Tag(s, i); break;
      case Mode::kComment: i = Comment(s, i); break;
      case Mode::kCData: i = CData(s, i); break;
      case Mode::kInstruction: i = Instruction(s, i); break;
      case Mode::kDeclaration: i = Declaration(s, i); break;
    }
  }
}

std::size_t TCharacterReferenceEncoder::AsciiRun(std::u16string_view s, std::size_t i, const Stops& stops) {
  std::size_t run = i;
  while (run < s.size() && s[run] < 0x80 && !stops.at[s[run]]) ++run;
  return run - i;
}

void TCharacterReferenceEncoder::AppendAscii(std::u16string_view run) {
  std::size_t at = out_.size();
  out_.resize(at + run.size());
  char* p = out_.data() + at;
  if (asciiTransparent_) {
    for (char16_t c : run) *p++ = static_cast<char>(c);
  } else {
    for (char16_t c : run) *p++ = ascii_[c];
  }
}

bool TCharacterReferenceEncoder::Held(char16_t c, char& byte) const {
  if (c < 0x80) {
    byte = ascii_[c];
    return true;
  }
  unsigned char b;
  if (!charset_.Defines(c) || !charset_.FromUnicode(c, b)) return false;
  byte = static_cast<char>(b);
  return true;
}

std::size_t TCharacterReferenceEncoder::Escape(std::u16string_view s, std::size_t i) {
  char byte;
  if (Held(s[i], byte)) {
    out_.push_back(byte);
    return i + 1;
  }
  std::size_t units;
  AppendReference(CodePointAt(s, i, units));
  return i + units;
}

std::size_t TCharacterReferenceEncoder::Substitute(std::u16string_view s, std::size_t i) {
  std::size_t units;
  char32_t code = CodePointAt(s, i, units);
  unsigned char byte;
  if (code < 0x80) out_.push_back(ascii_[code]);
  else if (units == 1 && charset_.FromUnicode(static_cast<char16_t>(code), byte)) out_.push_back(static_cast<char>(byte));
  else out_.push_back('?');
  return i + units;
}

void TCharacterReferenceEncoder::AppendReference(char32_t code) {
  char digits[16];
  int n = std::snprintf(digits, sizeof digits, "&#%lu;", static_cast<unsigned long>(code));
  AppendLiteral(std::string_view(digits, static_cast<std::size_t>(n)));
}

void TCharacterReferenceEncoder::AppendLiteral(std::string_view ascii) {
  if (asciiTransparent_) {
    out_ += ascii;
    return;
  }
  for (char c : ascii) out_.push_back(ascii_[static_cast<unsigned char>(c)]);
}

void TCharacterReferenceEncoder::Refuse(const char* what, std::u16string_view s, std::size_t i) const {
  std::size_t units;
  char hex[16];
  std::snprintf(hex, sizeof hex, "%04lX", static_cast<unsigned long>(CodePointAt(s, i, units)));
  throw EElXMLUnencodableError(std::string(what) + " holds the character U+" + hex + ", which " + charset_.Name() +
                                " cannot hold and no character reference can stand for there");
}

// Character data: runs of ASCII, the bulk of most documents, in one step.
std::size_t TCharacterReferenceEncoder::Text(std::u16string_view s, std::size_t i) {
  while (i < s.size() && s[i] != u'<') {
    if (std::size_t run = AsciiRun(s, i, kTextStops)) {
      AppendAscii(s.substr(i, run));
      i += run;
    } else {
      i = Escape(s, i);
    }
  }
  if (i == s.size()) return i;
  // A tag or an instruction is known by the next character; "<!" may be a
  // comment, a section or a declaration, and waits for more.
  if (i + 1 < s.size() && s[i + 1] != u'!') {
    if (s[i + 1] == u'?') {
      StartInstruction();
      return i + 2;
    }
    mode_ = Mode::kTag;
    quote_ = 0;
    out_.push_back(ascii_['<']);
    return i + 1;
  }
  mode_ = Mode::kMarkup;
  lookahead_.assign(1, u'<');
  return i + 1;
}

void TCharacterReferenceEncoder::StartInstruction() {
  AppendLiteral("<?");
  mode_ = Mode::kInstruction;
  count_ = 1;  // "<?>" ends where it starts
}

// After "<": gathers characters until they tell which markup this is.
std::size_t TCharacterReferenceEncoder::Markup(std::u16string_view s, std::size_t i) {
  std::size_t units = IsHighSurrogate(s[i]) && i + 1 < s.size() && IsLowSurrogate(s[i + 1]) ? 2 : 1;
  lookahead_.append(s.substr(i, units));
  DecideMarkup(false);
  return i + units;
}

void TCharacterReferenceEncoder::DecideMarkup(bool atEnd) {
  std::u16string_view seen = lookahead_;
  if (seen.size() < 2) {
    if (atEnd) Replay(Mode::kTag);
    return;
  }
  if (seen[1] == u'?') {
    lookahead_.clear();
    StartInstruction();
    return;
  }
  if (seen[1] != u'!') return Replay(Mode::kTag);
  if (seen == kCommentStart) {
    AppendLiteral("<!--");
    lookahead_.clear();
    mode_ = Mode::kComment;
    count_ = 2;  // "<!-->" ends where it starts
    return;
  }
  if (seen == kCDataStart) {
    lookahead_.clear();
    mode_ = Mode::kCData;
    count_ = 0;
    cdataOpen_ = false;
    cdataEmpty_ = true;
    return;
  }
  if (!atEnd && (IsPrefixOf(seen, kCommentStart) || IsPrefixOf(seen, kCDataStart))) return;
  depth_ = 0;
  Replay(Mode::kDeclaration);
}

// Hands the gathered characters, from "<", to the markup they turned out to be.
void TCharacterReferenceEncoder::Replay(Mode mode) {
  std::u16string seen = std::move(lookahead_);
  lookahead_.clear();
  mode_ = mode;
  quote_ = 0;
  Process(seen);
}

// A start or end tag: quoted attribute values are escaped; a name the
// charset cannot hold fails, since it cannot be written any other way.
std::size_t TCharacterReferenceEncoder::Tag(std::u16string_view s, std::size_t i) {
  while (i < s.size()) {
    char16_t c = s[i];
    if (quote_) {
      if (c == quote_) {
        quote_ = 0;
        out_.push_back(ascii_[c]);
        ++i;
      } else if (std::size_t run = AsciiRun(s, i, quote_ == u'"' ? kDoubleQuotedStops : kSingleQuotedStops)) {
        AppendAscii(s.substr(i, run));
        i += run;
      } else {
        i = Escape(s, i);
      }
      continue;
    }
    if (std::size_t run = AsciiRun(s, i, kTagStops)) {
      AppendAscii(s.substr(i, run));
      i += run;
      continue;
    }
    char byte;
    if (c == u'"' || c == u'\'') quote_ = c;
    else if (!Held(c, byte)) Refuse("A name", s, i);
    out_.push_back(c < 0x80 ? ascii_[c] : byte);
    ++i;
    if (c == u'>') {
      mode_ = Mode::kText;
      break;
    }
  }
  return i;
}

// A comment, as it is, up to "-->".
std::size_t TCharacterReferenceEncoder::Comment(std::u16string_view s, std::size_t i) {
  if (std::size_t run = AsciiRun(s, i, kCommentStops)) {
    AppendAscii(s.substr(i, run));
    count_ = 0;
    return i + run;
  }
  char16_t c = s[i];
  if (c == u'>' && count_ >= 2) mode_ = Mode::kText;
  count_ = c == u'-' ? count_ + 1 : 0;
  return Substitute(s, i);
}

// A CDATA section: what the charset cannot hold goes between two sections
// as a character reference, so the text stays the same. "]" is held back
// until it is known not to start the closing "]]>".
std::size_t TCharacterReferenceEncoder::CData(std::u16string_view s, std::size_t i) {
  char16_t c = s[i];
  if (c == u']') {
    ++count_;
    return i + 1;
  }
  if (c == u'>' && count_ >= 2) {
    FlushCDataBrackets(count_ - 2);
    count_ = 0;
    if (cdataEmpty_) AppendLiteral("<![CDATA[");
    if (cdataOpen_ || cdataEmpty_) AppendLiteral("]]>");
    mode_ = Mode::kText;
    return i + 1;
  }
  FlushCDataBrackets(count_);
  count_ = 0;
  CDataContent(s, i);
  return i;
}

void TCharacterReferenceEncoder::FlushCDataBrackets(std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) {
    std::size_t i = 0;
    CDataContent(u"]", i);
  }
}

// Content of a CDATA section from `i`: a run of held characters, or one
// reference; `i` is moved past it.
void TCharacterReferenceEncoder::CDataContent(std::u16string_view s, std::size_t& i) {
  cdataEmpty_ = false;
  char byte;
  if (Held(s[i], byte)) {
    if (!cdataOpen_) AppendLiteral("<![CDATA[");
    cdataOpen_ = true;
    std::size_t run = s[i] == u']' ? 0 : AsciiRun(s, i, kCDataStops);
    if (run) {
      AppendAscii(s.substr(i, run));
      i += run;
    } else {
      out_.push_back(byte);
      ++i;
    }
    return;
  }
  if (cdataOpen_) AppendLiteral("]]>");
  cdataOpen_ = false;
  std::size_t units;
  AppendReference(CodePointAt(s, i, units));
  i += units;
}

// An instruction has no references: a character it cannot hold fails the
// writing rather than turn into another one.
std::size_t TCharacterReferenceEncoder::Instruction(std::u16string_view s, std::size_t i) {
  if (std::size_t run = AsciiRun(s, i, kInstructionStops)) {
    AppendAscii(s.substr(i, run));
    count_ = 0;
    return i + run;
  }
  char16_t c = s[i];
  char byte;
  if (!Held(c, byte)) Refuse("A processing instruction", s, i);
  if (c == u'>' && count_) mode_ = Mode::kText;
  count_ = c == u'?';
  out_.push_back(byte);
  return i + 1;
}

// A document type declaration, as it is, up to its closing ">", skipping
// the internal subset in brackets.
std::size_t TCharacterReferenceEncoder::Declaration(std::u16string_view s, std::size_t i) {
  if (std::size_t run = AsciiRun(s, i, kDeclarationStops)) {
    AppendAscii(s.substr(i, run));
    return i + run;
  }
  char16_t c = s[i];
  if (c == u'[') ++depth_;
  if (c == u']') --depth_;
  if (c == u'>' && depth_ <= 0) mode_ = Mode::kText;
  return Substitute(s, i);
}

std::string EncodeWithCharacterReferences(std::u16string_view xml, const SingleByteCharset& charset) {
  std::string out;
  out.reserve(xml.size());
  TCharacterReferenceEncoder encoder(charset, out);
  encoder.Write(xml);
  encoder.Finish();
  return out;
}

}  // namespace quelvo
