// The parser's failures, each with two wordings: the engine's own message
// and the reason the XML document component reports with the line.
#pragma once

#include <string>
#include <string_view>

namespace quelvo {

enum class TElXMLParseError {
  kDeclarationVersion,
  kDeclarationQuote,
  kDeclarationEquals,
  kDeclarationValue,
  kDeclarationBlank,
  kDeclarationEncoding,
  kDeclarationStandalone,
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
  kNotClosed,  // the open elements' names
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

// The engine's wording ("TElXMLDOMElement: ..."), without position.
std::string EngineParseMessage(TElXMLParseError error, std::u16string_view first, std::u16string_view second);
// The component's wording ("Duplicate attribute.").
std::string ComponentParseReason(TElXMLParseError error, std::u16string_view first, std::u16string_view second);

}  // namespace quelvo
