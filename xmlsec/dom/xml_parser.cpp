#include "xmlsec/dom/xml_parser.h"

#include <algorithm>
#include <cstdio>

#include "platform/unicode.h"
#include "xmlsec/dom/xml_dom_tree.h"
#include "xmlsec/dom/xml_dtd_reader.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

constexpr char kParsingError[] = "TElXMLDOMDocument: parsing error";
// Attribute lists longer than this get a hash set for the duplicate check.
constexpr std::size_t kLinearAttributeCheck = 16;
// Deeper documents are refused: no invoice comes near it, and the namespace
// fix-up of every later pass over the tree costs time in proportion to the
// depth for each element.
constexpr std::size_t kMaxNestingDepth = 10000;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

bool AllBlank(std::u16string_view text) {
  for (char16_t c : text)
    if (!IsBlank(c)) return false;
  return true;
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::string Narrow(std::u16string_view text) { return Utf16ToUtf8(text); }

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

TElXMLParser::TElXMLParser(TElXMLDOMDocument& doc, TStream& stream, const std::u16string& defaultEncoding,
                           bool normalizeNEL)
    : doc_(doc), arena_(doc.Arena()), chars_(TElXMLNameChars::Tables()) {
  int skip = 0;
  std::unique_ptr<TElXMLCodec> codec = TElXMLCodec::Detect(stream, defaultEncoding, &skip);
  // UTF-16 is recognised from the first bytes alone; such input cannot have
  // been read with any other codec, whatever its declaration says.
  codec_from_signature_ = skip > 0 || dynamic_cast<TElXMLUnicodeCodec*>(codec.get()) != nullptr;
  std::int64_t size = stream.Size() - stream.Position();
  expansion_budget_ = ExpansionBudget(size);
  in_ = std::make_unique<TElXMLInput>(stream, std::move(codec), skip, normalizeNEL);
  empty_uri_ = arena_.Uri(u"");
  xml_uri_ = arena_.Uri(kXmlNamespaceURI);
}

TElXMLParser::~TElXMLParser() = default;

std::size_t TElXMLParser::ExpansionBudget(std::int64_t inputBytes) {
  return 1000000 + 10 * static_cast<std::size_t>(std::max<std::int64_t>(inputBytes, 0));
}

void TElXMLParser::Fail(const std::string& message) { Fail(message, in_->PositionAfterCurrent()); }

void TElXMLParser::Fail(const std::string& message, std::int64_t position) {
  char hex[32];
  std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(position));
  throw EXMLDOMSyntax("XML parse error at position " + std::to_string(position) + " (0x" + hex + "): " + message);
}

// ---- scanning ----

template <class Stop>
std::u16string_view TElXMLParser::ScanRun(Stop stop) {
  TElXMLInput& in = *in_;
  std::size_t start = in.Cur();
  bool spilled = false;
  for (;;) {
    const char16_t* data = in.Data();
    std::size_t i = in.Cur();
    const std::size_t end = in.End();
    while (i < end && !stop(data[i])) ++i;
    in.SetCur(i);
    if (i < end) break;
    // The run reaches the end of the window: keep it, decode more, go on.
    if (!spilled) {
      token_.clear();
      spilled = true;
    }
    token_.append(data + start, i - start);
    if (!in.Refill()) return token_;
    start = in.Cur();
  }
  if (!spilled) return std::u16string_view(in.Data() + start, in.Cur() - start);
  token_.append(in.Data() + start, in.Cur() - start);
  return token_;
}

std::u16string_view TElXMLParser::ReadName() {
  const TElXMLNameChars::Bits& chars = chars_;
  return ScanRun([&chars](char16_t c) { return !chars.IsNameChar(c); });
}

bool TElXMLParser::SkipBlanks() {
  bool skipped = false;
  for (;;) {
    const char16_t* data = in_->Data();
    std::size_t i = in_->Cur();
    const std::size_t end = in_->End();
    while (i < end && IsBlank(data[i])) ++i;
    skipped = skipped || i != in_->Cur();
    in_->SetCur(i);
    if (i < end || !in_->Refill()) return skipped;
  }
}

bool TElXMLParser::ReadUntil(std::u16string_view terminator, std::u16string& out) {
  out.clear();
  const char16_t first = terminator[0];
  for (;;) {
    out.append(ScanRun([first](char16_t c) { return c == first; }));
    if (in_->AtEnd()) return false;
    if (in_->LookingAt(terminator)) {
      in_->Advance(terminator.size());
      return true;
    }
    out.push_back(Current());
    in_->Advance();
  }
}

// ---- document level ----

void TElXMLParser::Parse() {
  doc_.FXMLVersion.clear();
  doc_.FOriginalEncoding.clear();
  doc_.FStandAlone = -1;
  doc_.fExpandedEntityCharacters = 0;
  if (in_->LookingAt(u"<?xml")) ParseDeclaration();
  TElXMLInput& in = *in_;
  while (!in.AtEnd()) {
    char16_t c = Current();
    if (c == u'<') {
      if (in.LookingAt(u"<!DOCTYPE")) {
        ParseDocumentType();
      } else if (in.LookingAt(u"<?")) {
        ReadInstruction(&doc_);
      } else if (in.LookingAt(u"<!--")) {
        ReadComment(&doc_);
      } else {
        ParseElementTree();
      }
    } else if (IsBlank(c)) {
      ReadText(&doc_);
    } else {
      Fail("TElXMLDOMDocument: element expected");
    }
  }
}

void TElXMLParser::ParseDeclaration() {
  TElXMLInput& in = *in_;
  in.Advance(5);
  auto expect_word = [&](std::u16string_view word) {
    if (!in.LookingAt(word)) Fail("got unexpected string instead of '" + Narrow(word) + "'");
    in.Advance(word.size());
  };
  auto read_quote = [&] {
    if (in.AtEnd() || (Current() != u'"' && Current() != u'\'')) Fail("ParseStartUp: quote expected");
    char16_t quote = Current();
    in.Advance();
    return quote;
  };
  auto expect_equals = [&] {
    SkipBlanks();
    if (in.AtEnd() || Current() != u'=') Fail("ParseStartUp: \"=\" expected");
    in.Advance();
    SkipBlanks();
  };
  auto close_quote = [&](char16_t quote) {
    if (in.AtEnd() || Current() != quote) Fail("got unexpected string instead of '" + Narrow({&quote, 1}) + "'");
    in.Advance();
  };

  SkipBlanks();
  expect_word(u"version");
  expect_equals();
  char16_t quote = read_quote();
  std::u16string version(ScanRun([](char16_t c) {
    return !(IsAsciiLetter(c) || IsAsciiDigit(c) || c == u'.' || c == u'-' || c == u'_' || c == u':');
  }));
  close_quote(quote);
  doc_.FXMLVersion = version;

  SkipBlanks();
  if (in.LookingAt(u"encoding")) {
    in.Advance(8);
    expect_equals();
    quote = read_quote();
    if (in.AtEnd() || !IsAsciiLetter(Current())) Fail("ParseStartUp: expected letter (A-Z,a-z)");
    std::u16string name(ScanRun([](char16_t c) {
      return !(IsAsciiLetter(c) || IsAsciiDigit(c) || c == u'.' || c == u'-' || c == u'_');
    }));
    close_quote(quote);
    doc_.FOriginalEncoding = name;
    // A declared encoding overrides the default; a byte order mark (or
    // UTF-16 recognised from the first bytes) is stronger.
    if (!codec_from_signature_ && !EqualsIgnoringCase(name, in.Codec().Name()))
      in.SwitchCodec(TElXMLCodec::GetCodec(name));
  }

  SkipBlanks();
  if (in.LookingAt(u"standalone")) {
    in.Advance(10);
    expect_equals();
    quote = read_quote();
    std::u16string q(1, quote);
    if (in.LookingAt(u"yes" + q)) {
      doc_.FStandAlone = 1;
      in.Advance(4);
    } else if (in.LookingAt(u"no" + q)) {
      doc_.FStandAlone = 0;
      in.Advance(3);
    } else {
      std::string nq = Narrow(q);
      Fail(nq + "yes" + nq + " or " + nq + "no" + nq + " expected");
    }
  }
  SkipBlanks();
  expect_word(u"?>");
}

void TElXMLParser::ParseDocumentType() {
  if (doc_.DocumentType()) Fail("TElXMLDOMDocument: duplicate DTD");
  TElXMLInput& in = *in_;
  auto fail = [this]() { Fail("TElXMLDOMDocument: DTD parsing error"); };
  in.Advance(9);
  if (in.AtEnd() || !IsBlank(Current())) fail();
  SkipBlanks();
  if (in.AtEnd() || !chars_.IsNameStart(Current())) fail();
  auto* doctype = arena_.New<TElXMLDOMDocumentType>();
  doctype->fNodeName = std::u16string(ReadName());
  auto read_literal = [&](std::u16string& out) {
    SkipBlanks();
    if (in.AtEnd() || (Current() != u'"' && Current() != u'\'')) fail();
    char16_t quote = Current();
    in.Advance();
    out = std::u16string(ScanRun([quote](char16_t c) { return c == quote; }));
    if (in.AtEnd()) fail();
    in.Advance();
  };
  SkipBlanks();
  if (in.LookingAt(u"SYSTEM")) {
    in.Advance(6);
    read_literal(doctype->fSystemID);
  } else if (in.LookingAt(u"PUBLIC")) {
    in.Advance(6);
    read_literal(doctype->fPublicID);
    SkipBlanks();
    if (!in.AtEnd() && (Current() == u'"' || Current() == u'\'')) read_literal(doctype->fSystemID);
  }
  SkipBlanks();
  if (!in.AtEnd() && Current() == u'[') {
    in.Advance();
    // The subset runs to the first "]" outside literals, comments and
    // instructions.
    std::u16string& subset = doctype->fInternalSubset;
    for (;;) {
      if (in.AtEnd()) fail();
      char16_t c = Current();
      if (c == u']') {
        in.Advance();
        break;
      }
      if (c == u'"' || c == u'\'') {
        in.Advance();
        subset.push_back(c);
        subset.append(ScanRun([c](char16_t x) { return x == c; }));
        if (in.AtEnd()) fail();
        subset.push_back(c);
        in.Advance();
      } else if (in.LookingAt(u"<!--") || in.LookingAt(u"<?")) {
        bool comment = Current() == u'<' && in.Data()[in.Cur() + 1] == u'!';
        std::u16string body;
        in.Advance(comment ? 4 : 2);
        if (!ReadUntil(comment ? u"-->" : u"?>", body)) fail();
        subset.append(comment ? u"<!--" : u"<?").append(body).append(comment ? u"-->" : u"?>");
      } else {
        subset.push_back(c);
        in.Advance();
      }
    }
    doctype->fHasInternalSubset = true;
    SkipBlanks();
  }
  if (in.AtEnd() || Current() != u'>') fail();
  in.Advance();
  TElXMLDOMTree::AppendFast(&doc_, doctype);
  if (!TElXMLDTDReader(*doctype, arena_).Read(doctype->fInternalSubset)) fail();
  doctype_ = doctype;
}

// ---- elements ----

void TElXMLParser::ParseElementTree() {
  StartElement(&doc_);
  while (!stack_.empty()) {
    TElXMLInput& in = *in_;
    if (in.AtEnd()) {
      if (!suspended_.empty()) {
        EndEntity();
        continue;
      }
      // Input that ends inside an element closes what is open.
      while (!stack_.empty()) EndElement();
      return;
    }
    TElXMLDOMElement* parent = stack_.back().element;
    char16_t c = Current();
    if (c == u'<') {
      if (!in.Ensure(2)) Fail(kParsingError);
      char16_t next = in.Data()[in.Cur() + 1];
      if (next == u'/') {
        // An element that a replacement text opens ends in it, and the other
        // way round.
        if (stack_.back().entity) Fail("TElXMLDOMElement: entity replacement text ends an element it did not open");
        in.Advance(2);
        std::u16string_view name = ReadName();
        const std::u16string& open = parent->fName->qualified;
        if (name != open)
          Fail("TElXMLDOMElement: closing tag name mismatch: [" + Narrow(open) + "] vs [" + Narrow(name) + "]");
        SkipBlanks();
        if (in.AtEnd() || Current() != u'>') Fail("TElXMLDOMElement: \">\" expected");
        in.Advance();
        EndElement();
      } else if (next == u'?') {
        ReadInstruction(parent);
      } else if (next == u'!') {
        if (in.LookingAt(u"<![CDATA["))
          ReadCDATA(parent);
        else if (in.LookingAt(u"<!--"))
          ReadComment(parent);
        else
          Fail(kParsingError);
      } else {
        StartElement(parent);
      }
    } else if (c == u'&') {
      ReadReference(parent);
    } else if (c == 0) {
      // NUL is no XML character; taking it for the end of the data would
      // drop the rest of the document silently.
      Fail("TElXMLDOMElement: unexpected NUL character");
    } else {
      ReadText(parent);
    }
  }
}

void TElXMLParser::StartElement(TElXMLDOMNode* parent) {
  TElXMLInput& in = *in_;
  in.Advance();  // "<"
  if (in.AtEnd() || !chars_.IsNameStart(Current())) Fail(kParsingError);
  std::u16string_view qname = ReadName();
  CheckQualifiedName(qname, "TElXMLDOMElement");
  if (doctype_) ChargeDefaults(qname);
  auto* element = arena_.New<TElXMLDOMElement>(arena_.Name(qname), empty_uri_);
  TElXMLDOMTree::AppendFast(parent, element);
  // clear() sweeps every bucket: after one long attribute list that would
  // cost the list's length again at every later start tag.
  if (attribute_names_.bucket_count() > 64) attribute_names_ = decltype(attribute_names_)();
  else attribute_names_.clear();
  for (;;) {
    bool blank = SkipBlanks();
    if (in.AtEnd()) Fail("TElXMLDOMElement: name expected");
    char16_t c = Current();
    if (c == u'>') {
      if (stack_.size() >= kMaxNestingDepth) Fail("TElXMLDOMElement: elements nested too deeply");
      in.Advance();
      stack_.push_back({element, scope_undo_.size()});
      FinishStartTag(element);
      return;
    }
    if (c == u'/' && in.Ensure(2) && in.Data()[in.Cur() + 1] == u'>') {
      in.Advance(2);
      std::size_t mark = scope_undo_.size();
      FinishStartTag(element);
      PopDeclarations(mark);
      return;
    }
    if (!chars_.IsNameStart(c)) Fail("TElXMLDOMElement: name expected");
    if (!blank) Fail("TElXMLDOMElement: white space expected before an attribute");
    ReadAttribute(element);
  }
}

void TElXMLParser::FinishStartTag(TElXMLDOMElement* element) {
  if (element->fFirstAttribute) PushDeclarations(element);
  element->fNamespaceURI = Bound(element->fName->prefix);
  for (TElXMLDOMNode* a = element->fFirstAttribute; a; a = a->fNextSibling) {
    auto* attr = static_cast<TElXMLDOMAttr*>(a);
    const std::u16string& prefix = attr->fName->prefix;
    if (!prefix.empty() && prefix != u"xmlns") attr->fNamespaceURI = Bound(prefix);
  }
}

void TElXMLParser::EndElement() {
  PopDeclarations(stack_.back().scope_mark);
  stack_.pop_back();
}

void TElXMLParser::ReadAttribute(TElXMLDOMElement* element) {
  TElXMLInput& in = *in_;
  std::u16string_view qname = ReadName();
  CheckQualifiedName(qname, "TElXMLDOMAttr");
  const TElXMLName* name = qname == u"xmlns" ? arena_.Name(u"xmlns", u"") : arena_.Name(qname);
  auto* attr = arena_.New<TElXMLDOMAttr>(name, empty_uri_);
  SkipBlanks();
  if (in.AtEnd() || Current() != u'=') Fail("TElXMLDOMAttr: missing '='");
  in.Advance();
  SkipBlanks();
  if (in.AtEnd() || (Current() != u'"' && Current() != u'\'')) Fail("TElXMLDOMAttr: quotes expected");
  const char16_t quote = Current();
  attr->fQuote = quote;
  in.Advance();
  for (;;) {
    std::u16string_view run = ScanRun([quote](char16_t c) { return c == quote || c == u'&'; });
    if (!run.empty()) {
      auto* text = arena_.New<TElXMLDOMText>();
      text->fNodeValue = arena_.Store(run);
      TElXMLDOMTree::AppendFast(attr, text);
    }
    if (in.AtEnd()) Fail(kParsingError);
    if (Current() == quote) {
      in.Advance();
      break;
    }
    ReadReference(attr);
  }

  // A repeated name keeps the first attribute's place with the new value.
  TElXMLDOMAttr* last = element->LastAttribute();
  std::size_t count = last ? static_cast<std::size_t>(last->fRelativeIndex) + 1 : 0;
  bool seen = true;
  if (count >= kLinearAttributeCheck) {
    if (attribute_names_.empty())
      for (TElXMLDOMNode* a = element->fFirstAttribute; a; a = a->fNextSibling)
        attribute_names_.insert(static_cast<TElXMLDOMAttr*>(a)->fName);
    seen = !attribute_names_.insert(name).second;
  }
  TElXMLDOMAttr* existing = nullptr;
  for (TElXMLDOMNode* a = element->fFirstAttribute; seen && a && !existing; a = a->fNextSibling)
    if (static_cast<TElXMLDOMAttr*>(a)->fName == name) existing = static_cast<TElXMLDOMAttr*>(a);
  if (!existing) {
    TElXMLDOMTree::AppendAttribute(element, attr);
    return;
  }
  existing->fFirstChild = attr->fFirstChild;
  for (TElXMLDOMNode* c = existing->fFirstChild; c; c = c->fNextSibling) c->fParentNode = existing;
  existing->fQuote = attr->fQuote;
}

void TElXMLParser::ReadText(TElXMLDOMNode* parent) {
  std::u16string_view run = ScanRun([](char16_t c) { return c == u'<' || c == u'&' || c == 0; });
  auto* text = arena_.New<TElXMLDOMText>();
  // Indentation repeats throughout a document; it is stored once.
  text->fNodeValue = IsBlank(run[0]) && AllBlank(run) ? arena_.StoreShared(run) : arena_.Store(run);
  TElXMLDOMTree::AppendFast(parent, text);
}

void TElXMLParser::ReadReference(TElXMLDOMNode* parent) {
  TElXMLInput& in = *in_;
  in.Advance();  // "&"
  std::u16string name, value;
  if (!in.AtEnd() && Current() == u'#') {
    in.Advance();
    bool hex = !in.AtEnd() && Current() == u'x';
    if (hex) in.Advance();
    std::u16string_view digits = ScanRun([hex](char16_t c) {
      return !(IsAsciiDigit(c) || (hex && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))));
    });
    if (digits.empty()) Fail("TElXMLDOMEntityReference: entity is empty");
    name = (hex ? u"#x" : u"#") + std::u16string(digits);
    value = (hex ? u"$" : u"") + std::u16string(digits);
  } else {
    if (in.AtEnd() || !chars_.IsNameStart(Current())) Fail("TElXMLDOMEntityReference: entity name expected");
    name = value = std::u16string(ReadName());
  }
  if (in.AtEnd() || Current() != u';') Fail("got unexpected string instead of ';'");
  in.Advance();
  if (name[0] != u'#' && ChargeExpansion(name) && parent->NodeType() == ntElement) {
    BeginEntity(static_cast<TElXMLDOMElement*>(parent), name);
    return;
  }
  auto* ref = arena_.New<TElXMLDOMEntityReference>(arena_.Name(u"", name), arena_.Store(value));
  TElXMLDOMTree::AppendFast(parent, ref);
}

void TElXMLParser::ChargeDefaults(std::u16string_view element) {
  std::size_t added = std::min(doctype_->DefaultCharactersFor(element), expansion_budget_ + 1);
  if (added == 0) return;
  // Declared defaults multiply like entities: every element of the name
  // gets them when written.
  if (expanded_ + added > expansion_budget_) Fail("Attribute defaults exceed the limit");
  doc_.fExpandedEntityCharacters = expanded_ += added;
}

bool TElXMLParser::ChargeExpansion(std::u16string_view name) {
  const TElXMLInternalEntity* entity = doctype_ ? doctype_->ExpandInternalEntity(name) : nullptr;
  if (!entity) return false;
  // A reference inside a replacement text is part of the outer one's count.
  if (suspended_.empty()) {
    std::size_t expanded = expanded_ + std::min(entity->expandedLength, expansion_budget_ + 1);
    if (expanded > expansion_budget_) Fail("Entity expansion exceeds the limit");
    doc_.fExpandedEntityCharacters = expanded_ = expanded;
  }
  return entity->holdsMarkup;
}

// The replacement text is read as content in place of the reference, as
// XML has it, so markup declared in an entity stays markup.
void TElXMLParser::BeginEntity(TElXMLDOMElement* parent, std::u16string_view name) {
  const std::u16string* text = doctype_->FindInternalEntity(name);
  stack_.push_back({parent, scope_undo_.size(), true});
  suspended_.push_back(std::move(in_));
  in_ = std::make_unique<TElXMLInput>(*text);
}

void TElXMLParser::EndEntity() {
  if (!stack_.back().entity) Fail("TElXMLDOMElement: element not closed in its entity replacement text");
  stack_.pop_back();
  in_ = std::move(suspended_.back());
  suspended_.pop_back();
}

void TElXMLParser::CheckQualifiedName(std::u16string_view name, const char* owner) {
  std::size_t colon = name.find(u':');
  if (colon == std::u16string_view::npos) return;
  if (colon == 0 || colon + 1 == name.size() || name.find(u':', colon + 1) != std::u16string_view::npos)
    Fail(std::string(owner) + ": not a qualified name: [" + Narrow(name) + "]");
}

void TElXMLParser::ReadComment(TElXMLDOMNode* parent) {
  in_->Advance(4);
  if (!ReadUntil(u"-->", scratch_)) Fail(kParsingError);
  auto* comment = arena_.New<TElXMLDOMComment>();
  comment->fNodeValue = arena_.Store(scratch_);
  TElXMLDOMTree::AppendFast(parent, comment);
}

void TElXMLParser::ReadCDATA(TElXMLDOMNode* parent) {
  in_->Advance(9);
  if (!ReadUntil(u"]]>", scratch_)) Fail(kParsingError);
  auto* cdata = arena_.New<TElXMLDOMCDATASection>();
  cdata->fNodeValue = arena_.Store(scratch_);
  TElXMLDOMTree::AppendFast(parent, cdata);
}

void TElXMLParser::ReadInstruction(TElXMLDOMNode* parent) {
  in_->Advance(2);
  if (!ReadUntil(u"?>", scratch_)) Fail(kParsingError);
  // A declaration anywhere but at the very start is misplaced.
  if (scratch_.size() > 3 && scratch_.compare(0, 3, u"xml") == 0 && IsBlank(scratch_[3]))
    Fail("you can't use \"<?xml\" here");
  std::size_t target_end = 0;
  if (scratch_.empty() || !chars_.IsNameStart(scratch_[0])) Fail(kParsingError);
  while (target_end < scratch_.size() && chars_.IsNameChar(scratch_[target_end])) ++target_end;
  // White space separates the target from the data.
  if (target_end < scratch_.size() && !IsBlank(scratch_[target_end])) Fail(kParsingError);
  auto* pi = arena_.New<TElXMLDOMProcessingInstruction>(arena_.Name(u"", scratch_.substr(0, target_end)));
  pi->fNodeValue = arena_.Store(scratch_);
  TElXMLDOMTree::AppendFast(parent, pi);
}

// ---- namespaces ----

void TElXMLParser::PushDeclarations(TElXMLDOMElement* element) {
  for (TElXMLDOMNode* a = element->fFirstAttribute; a; a = a->fNextSibling) {
    auto* attr = static_cast<TElXMLDOMAttr*>(a);
    if (attr->fName->prefix != u"xmlns") continue;
    const std::u16string* uri = arena_.Uri(attr->NodeValue());
    const std::u16string& prefix = attr->fName->local;
    if (prefix.empty())
      default_uris_.push_back(uri);
    else
      prefixed_uris_[prefix].push_back(uri);
    scope_undo_.push_back(prefix);
  }
}

void TElXMLParser::PopDeclarations(std::size_t mark) {
  while (scope_undo_.size() > mark) {
    std::u16string_view prefix = scope_undo_.back();
    scope_undo_.pop_back();
    if (prefix.empty()) {
      default_uris_.pop_back();
    } else {
      auto it = prefixed_uris_.find(prefix);
      it->second.pop_back();
      if (it->second.empty()) prefixed_uris_.erase(it);
    }
  }
}

const std::u16string* TElXMLParser::Bound(const std::u16string& prefix) const {
  if (prefix.empty()) return default_uris_.empty() ? empty_uri_ : default_uris_.back();
  if (!prefixed_uris_.empty()) {
    auto it = prefixed_uris_.find(prefix);
    if (it != prefixed_uris_.end()) return it->second.back();
  }
  return prefix == u"xml" ? xml_uri_ : empty_uri_;
}

}  // namespace quelvo
