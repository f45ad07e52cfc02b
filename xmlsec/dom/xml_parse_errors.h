// The parser's failures as data: what failed, the names it concerns and
// where. The engine words them in its own message; a caller that reports
// them otherwise words them from the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "xmlsec/xml_errors.h"

namespace quelvo {

enum class TElXMLParseError {
  kDeclarationVersion,
  kDeclarationQuote,
  kDeclarationEquals,
  kDeclarationValue,  // the quote
  kDeclarationBlank,
  kDeclarationEncoding,
  kDeclarationStandalone,  // the quote
  kDeclarationEnd,
  kElementExpected,
  kNoDocumentElement,
  kSecondDocumentElement,
  kDuplicateDocumentType,
  kDocumentTypeAfterElement,
  kDocumentTypeSyntax,
  kUnexpectedEnd,
  kBadMarkup,
  kNameStart,
  kEndTagMismatch,  // the end tag's name, the open element's name
  kEndTagClose,
  kNotClosed,  // the open elements' names, listed
  kEntityEndsElement,
  kEntityLeavesElementOpen,
  kNestedTooDeeply,
  kStartTagEnd,
  kAttributeName,
  kAttributeNameNoBlank,
  kAttributeBlank,
  kAttributeEquals,
  kAttributeQuote,
  kAttributeLessThan,
  kDuplicateAttribute,  // the name
  kNotQualifiedElement,  // the name
  kNotQualifiedAttribute,  // the name
  kEmptyPrefixBinding,
  kUndeclaredPrefix,  // the prefix
  kInvalidCharacter,
  kNulCharacter,
  kEmptyCharacterReference,
  kInvalidCharacterReference,
  kEntityNameStart,
  kReferenceSemicolon,
  kUndefinedEntity,  // the name
  kExternalEntity,  // the name, its system identifier
  kExpansionLimit,
  kDefaultsLimit,
  kMisplacedDeclaration,
  kInstructionTarget,
  kInstructionBlank,
};

// One failure of the parser. The arguments are those noted beside the code
// above; the others are empty.
struct TElXMLParseFailure {
  TElXMLParseError code;
  std::u16string first;
  std::u16string second;
  // The byte position just after the character where reading stood (inside
  // an entity's replacement text, a position in that text).
  std::int64_t position = 0;
  // When a text was parsed: the index in the text of the character where
  // reading stood (inside an entity's replacement text, the character just
  // after the reference), or the text's length at its end. Zero for a stream.
  std::size_t textIndex = 0;
};

// The engine's wording ("TElXMLDOMElement: ..."), without position.
std::string EngineParseMessage(const TElXMLParseFailure& failure);

// The parser's EXMLDOMSyntax: "XML parse error at position N (0xN): " and
// the engine's wording, with the failure as data. It keeps the class name
// EXMLDOMSyntax, which error texts show.
class EXMLDOMParseError : public EXMLDOMSyntax {
 public:
  explicit EXMLDOMParseError(TElXMLParseFailure failure);
  const TElXMLParseFailure& Failure() const noexcept { return failure_; }

 private:
  TElXMLParseFailure failure_;
};

}  // namespace quelvo
