// Reads the declarations of a document type's internal subset: entities,
// notations and attribute-list defaults (content models are skipped).
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "xmlsec/dom/xml_dom_document_type.h"

namespace quelvo {

class TElXMLDTDReader {
 public:
  TElXMLDTDReader(TElXMLDOMDocumentType& doctype, TElXMLArena& arena) : doctype_(doctype), arena_(arena) {}

  // False when the subset is not well formed. `subset` is the document
  // type's own text: entities keep views into it.
  bool Read(std::u16string_view subset);

 private:
  bool AtWord(std::u16string_view word);
  bool SkipBlanks();  // true when at least one blank was skipped
  // Names and literals are views into the subset.
  bool ReadName(std::u16string_view& out);
  bool ReadLiteral(std::u16string_view& out);
  bool SkipPast(std::u16string_view terminator);
  bool ReadExternalId(std::u16string_view& publicId, std::u16string_view& systemId, bool systemOptional);
  bool ReadEntity();
  bool ReadAttributeList();
  bool ReadNotation();
  bool SkipElement();
  void IndexDefaults();
  // Character references, predefined and declared internal entities replaced.
  std::u16string Expand(std::u16string_view literal) const;
  // An entity value as declared, its character references replaced.
  std::u16string ReplaceCharacterReferences(std::u16string_view value) const;

  TElXMLDOMDocumentType& doctype_;
  TElXMLArena& arena_;
  std::u16string_view s_;
  std::size_t i_ = 0;
  std::unordered_set<std::u16string> declared_;  // element NUL attribute
};

}  // namespace quelvo
