// Reads a document from a stream into the tree. The element nesting lives in
// an explicit stack, so the depth of the input never reaches the call stack.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "xmlsec/dom/xml_dom_document.h"
#include "xmlsec/dom/xml_input.h"
#include "xmlsec/dom/xml_name_chars.h"

namespace quelvo {

class TElXMLParser {
 public:
  TElXMLParser(TElXMLDOMDocument& doc, TStream& stream, const std::u16string& defaultEncoding, bool normalizeNEL);
  ~TElXMLParser();

  // Builds the tree under the document; raises EXMLDOMSyntax or
  // EElXMLEncodingError, leaving what was read so far in place.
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

  [[noreturn]] void Fail(const std::string& message);
  [[noreturn]] void Fail(const std::string& message, std::int64_t position);

  // Scanning. The views point into the window or the token buffer and are
  // valid until the next read.
  template <class Stop>
  std::u16string_view ScanRun(Stop stop);
  std::u16string_view ReadName();
  bool SkipBlanks();  // true when a blank was skipped
  char16_t Current() const { return in_->Data()[in_->Cur()]; }
  bool ReadUntil(std::u16string_view terminator, std::u16string& out);

  void ParseDeclaration();
  void ParseDocumentType();
  void ParseElementTree();
  void StartElement(TElXMLDOMNode* parent);
  void FinishStartTag(TElXMLDOMElement* element);
  void EndElement();
  void ReadAttribute(TElXMLDOMElement* element);
  void ReadText(TElXMLDOMNode* parent);
  void ReadReference(TElXMLDOMNode* parent);
  // Counts a reference's expansion against the budget; true when the
  // replacement text holds markup and is to be read as content.
  bool ChargeExpansion(std::u16string_view name);
  // Counts the declared attribute defaults that writing the element adds.
  void ChargeDefaults(std::u16string_view element);
  void BeginEntity(TElXMLDOMElement* parent, std::u16string_view name);
  void EndEntity();
  // Refuses a name that does not split into prefix and local name.
  void CheckQualifiedName(std::u16string_view name, const char* owner);
  void ReadComment(TElXMLDOMNode* parent);
  void ReadCDATA(TElXMLDOMNode* parent);
  void ReadInstruction(TElXMLDOMNode* parent);

  // Namespace scope of the open elements.
  void PushDeclarations(TElXMLDOMElement* element);
  void PopDeclarations(std::size_t mark);
  const std::u16string* Bound(const std::u16string& prefix) const;

  TElXMLDOMDocument& doc_;
  TElXMLArena& arena_;
  const TElXMLNameChars::Bits& chars_;
  std::unique_ptr<TElXMLInput> in_;
  bool codec_from_signature_ = false;  // chosen by a byte order mark or UTF-16 first bytes
  std::u16string token_;
  std::u16string scratch_;
  std::vector<Frame> stack_;

  const std::u16string* empty_uri_;
  const std::u16string* xml_uri_;
  std::vector<const std::u16string*> default_uris_;
  std::unordered_map<std::u16string_view, std::vector<const std::u16string*>> prefixed_uris_;
  std::vector<std::u16string_view> scope_undo_;  // prefixes pushed; a null data() marks the default
  std::unordered_set<const TElXMLName*> attribute_names_;  // duplicate check for long lists

  const TElXMLDOMDocumentType* doctype_ = nullptr;
  std::size_t expansion_budget_;
  std::size_t expanded_ = 0;  // characters all references so far expand to
  std::vector<std::unique_ptr<TElXMLInput>> suspended_;  // inputs outside the entity being read
};

}  // namespace quelvo
