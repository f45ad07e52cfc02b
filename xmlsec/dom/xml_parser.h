// Reads a document from a stream into the tree. The element nesting lives in
// an explicit stack, so the depth of the input never reaches the call stack.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xmlsec/dom/internal/prefix_bindings.h"
#include "xmlsec/dom/xml_dom_document.h"
#include "xmlsec/dom/xml_input.h"
#include "xmlsec/dom/xml_name_chars.h"
#include "xmlsec/dom/xml_name_set.h"
#include "xmlsec/dom/xml_parse_errors.h"
#include "xmlsec/dom/xml_source_spans.h"

namespace quelvo {

// How a text is read into a tree for the XML document component.
struct TElXMLTextParseOptions {
  // Text that holds only white space between two pieces of markup is left
  // out; white space outside the document element always is.
  bool dropBlankText = false;
  // When set, receives the span of every node (attributes excepted).
  TElXMLSourceSpans* spans = nullptr;
};

class TElXMLParser {
 public:
  TElXMLParser(TElXMLDOMDocument& doc, TStream& stream, const std::u16string& defaultEncoding, bool normalizeNEL);
  // Reads `text` itself (kept by the caller until Parse returns), with line
  // ends normalised as a load with normalisation does; a declared encoding
  // changes nothing. Spans count characters of `text`.
  TElXMLParser(TElXMLDOMDocument& doc, std::u16string_view text, const TElXMLTextParseOptions& options);
  // The same for UTF-8 text (a lone surrogate may stand in it in its
  // three-byte form); spans and the failure's text index count its bytes.
  TElXMLParser(TElXMLDOMDocument& doc, std::string_view utf8Text, const TElXMLTextParseOptions& options);
  ~TElXMLParser();

  // Builds the tree under the document; raises EXMLDOMParseError (an
  // EXMLDOMSyntax with the failure as data) or EElXMLEncodingError, leaving
  // what was read so far in place.
  void Parse();

  // The most characters that all entity references of a document of
  // `inputBytes` bytes may expand to together: ten times the input plus a
  // million, so ordinary use of entities never meets it while nested
  // declarations cannot multiply a small request into gigabytes.
  static std::size_t ExpansionBudget(std::int64_t inputBytes);

 private:
  // An open element, or an entity reference whose replacement text is being
  // read as content of `element` (its input is the current one).
  struct Frame {
    TElXMLDOMElement* element;
    std::size_t scope_mark;
    bool entity = false;
  };

  // A name met lately, by its bytes.
  struct RecentName {
    std::string bytes;
    const TElXMLName* name = nullptr;
  };

  [[noreturn]] void Fail(TElXMLParseError error, std::u16string_view first = {}, std::u16string_view second = {});
  // The index in the text of the character at the reading position (text
  // parsing), or the text's length at its end.
  std::uint32_t SourceIndex();
  // Spans: opened when a node is appended, closed after its last character.
  void OpenSpan(TElXMLDOMNode* node, std::uint32_t begin);
  void CloseSpan(std::size_t span);
  // A node without children: its span ends where reading stands.
  void RecordLeaf(TElXMLDOMNode* node, std::uint32_t begin);
  bool RecordingSpans() const { return spans_ != nullptr && suspended_.empty(); }
  // The tree's UTF-16 form of a run of the window (in text_units_); fails on a
  // character that may not stand in a document.
  std::u16string_view TextOf(std::string_view run);
  // A run of the window stored as it is; fails like TextOf.
  TElXMLStoredText StoreText(std::string_view run);
  // Room for `units` units at the start of `buffer`.
  static char16_t* UnitRoom(std::vector<char16_t>& buffer, std::size_t units);

  // Scanning of the window's UTF-8. The views point into the window or the
  // token buffer and are valid until the next read.
  // A run whose end in a stretch of the window `extent` finds:
  // extent(data, from, end) is the index where the run stops, `end` when it
  // goes on past the window (which is then refilled).
  template <class Extent>
  std::string_view ScanExtent(Extent extent);
  // A run of bytes up to the first for which `stop` holds.
  template <class Stop>
  std::string_view ScanRun(Stop stop);
  // The bytes of a name.
  std::string_view ScanName();
  // A name, in the tree's UTF-16 (valid until the next name).
  std::u16string_view ReadName();
  // A qualified name (refused with `notQualified` unless it splits into
  // prefix and local name), interned.
  const TElXMLName* ReadQualifiedName(TElXMLParseError notQualified);
  // Where a name of these bytes is remembered.
  RecentName& RecentSlot(std::string_view bytes);
  bool IsNameStartHere();
  bool SkipBlanks();  // true when a blank was skipped
  unsigned char Current() const { return static_cast<unsigned char>(in_->Data()[in_->Cur()]); }
  unsigned char Next() const { return static_cast<unsigned char>(in_->Data()[in_->Cur() + 1]); }
  bool ReadUntil(std::string_view terminator, std::string& out);

  void ParseDeclaration();
  void ParseDocumentType();
  void ParseElementTree();
  void StartElement(TElXMLDOMNode* parent);
  void CheckPrefixesBound(TElXMLDOMElement* element);
  void FinishStartTag(TElXMLDOMElement* element);
  void EndElement();
  void ReadAttribute(TElXMLDOMElement* element);
  void ReadText(TElXMLDOMNode* parent);
  void ReadReference(TElXMLDOMNode* parent);
  // Counts a reference's expansion against the budget; true when the
  // replacement text holds markup and is to be read as content.
  bool ChargeExpansion(std::u16string_view name);
  // Fails unless `name` is an internal entity whose expansion needs no other.
  void RefuseUnexpandable(std::u16string_view name);
  // Counts the declared attribute defaults that writing the element adds.
  void ChargeDefaults(std::u16string_view element);
  void BeginEntity(TElXMLDOMElement* parent, std::u16string_view name);
  void EndEntity();
  // Refuses a name that does not split into prefix and local name.
  void CheckQualifiedName(std::u16string_view name, TElXMLParseError notQualified);
  void ReadComment(TElXMLDOMNode* parent);
  void ReadCDATA(TElXMLDOMNode* parent);
  void ReadInstruction(TElXMLDOMNode* parent);

  // Namespace scope of the open elements.
  void PushDeclarations(TElXMLDOMElement* element);
  void PopDeclarations(std::size_t mark) { namespaces_.PopTo(mark); }
  const std::u16string* Bound(std::u16string_view prefix) const;

  TElXMLDOMDocument& doc_;
  std::unique_ptr<TStream> text_stream_;  // text parsing: the text's UTF-16 or UTF-8 bytes
  bool text_input_ = false;
  std::string_view utf8_text_;  // UTF-8 text parsing: the text itself
  bool drop_blank_text_ = false;
  TElXMLSourceSpans* spans_ = nullptr;
  std::vector<std::size_t> open_spans_;  // of the open elements, when recording
  TElXMLArena& arena_;
  const TElXMLNameChars::Bits& chars_;
  std::unique_ptr<TElXMLInput> in_;
  bool codec_from_signature_ = false;  // chosen by a byte order mark or UTF-16 first bytes
  std::string token_;  // a run that crossed the end of the window
  std::string scratch_;
  std::vector<char16_t> text_units_;  // the last text converted
  std::vector<char16_t> name_units_;  // the last name read
  std::array<RecentName, 256> recent_names_;
  struct RecentBlank {
    std::string bytes;
    TElXMLStoredText text;
  };
  std::array<RecentBlank, 64> recent_blanks_;  // white-space runs met lately
  std::vector<Frame> stack_;

  const std::u16string* empty_uri_;
  const std::u16string* xml_uri_;
  TElXMLPrefixBindings<const std::u16string*> namespaces_;  // "" for the default namespace
  TElXMLNameSet attribute_names_;  // duplicate check for long lists

  const TElXMLDOMDocumentType* doctype_ = nullptr;
  std::size_t expansion_budget_;
  std::size_t expanded_ = 0;  // characters all references so far expand to
  std::vector<std::unique_ptr<TElXMLInput>> suspended_;  // inputs outside the entity being read
};

}  // namespace quelvo
