/*
 * Turns a failure reported by the engine's parser into the component's message. ParseFailureReason
 * maps each error code to a fixed sentence, some of which quote the failure's first or second
 * name. ParseFailureMessage adds the line number and the start of that line, found by scanning the
 * stored text up to the failure's byte offset.
 */
#include "xmldoc/xml_parse_reason.h"

#include <algorithm>

#include "platform/unicode.h"
#include "xmldoc/stored_text.h"

namespace quelvo {

// Several codes share one sentence; any code the switch does not list ends at the general "Invalid
// document.".
std::string ParseFailureReason(const TElXMLParseFailure& failure) {
  using E = TElXMLParseError;
  // Converted once, since several messages quote it.
  const std::string first = Utf16ToUtf8(failure.first);
  switch (failure.code) {
    case E::kDeclarationVersion:
    case E::kDeclarationValue:
    case E::kDeclarationEncoding:
    case E::kDeclarationStandalone:
    case E::kDeclarationEnd:
    case E::kMisplacedDeclaration: return "Invalid xml declaration.";
    case E::kDeclarationQuote:
    case E::kAttributeQuote: return "A string literal was expected, but no opening quote character was found.";
    case E::kDeclarationEquals:
    case E::kAttributeEquals: return "Missing equals sign between attribute and attribute value.";
    case E::kDeclarationBlank:
    case E::kAttributeNameNoBlank:
    case E::kAttributeBlank:
    case E::kInstructionBlank: return "Required white space was missing.";
    case E::kElementExpected: return "Invalid at the top level of the document.";
    case E::kNoDocumentElement: return "XML document must have a top level element.";
    case E::kSecondDocumentElement: return "Only one top level element is allowed in an XML document.";
    case E::kDuplicateDocumentType:
    case E::kDocumentTypeAfterElement: return "Cannot have a DTD declaration outside of a DTD.";
    case E::kDocumentTypeSyntax: return "The document type declaration is not well-formed.";
    case E::kUnexpectedEnd:
    case E::kStartTagEnd: return "Unexpected end of input.";
    case E::kBadMarkup: return "Incorrect syntax was used in a comment.";
    case E::kNameStart:
    case E::kAttributeName:
    case E::kEntityNameStart:
    case E::kInstructionTarget: return "A name was started with an invalid character.";
    case E::kEndTagMismatch:
      return "End tag '" + first + "' does not match the start tag '" + Utf16ToUtf8(failure.second) + "'.";
    case E::kEndTagClose: return "Expecting '>'.";
    case E::kNotClosed: return "The following tags were not closed: " + first + ".";
    case E::kEntityEndsElement: return "An entity's replacement text ends an element it did not open.";
    case E::kEntityLeavesElementOpen: return "An element is not closed in its entity's replacement text.";
    case E::kNestedTooDeeply: return "Elements are nested too deeply.";
    case E::kAttributeLessThan: return "The character '<' cannot be used in an attribute value.";
    case E::kDuplicateAttribute: return "Duplicate attribute.";
    case E::kNotQualifiedElement:
    case E::kNotQualifiedAttribute:
      return "The name '" + first + "' is not a qualified name: a colon may only separate a prefix from a local name.";
    case E::kEmptyPrefixBinding: return "Invalid namespace declaration: a prefix cannot be bound to the empty name.";
    case E::kUndeclaredPrefix: return "Reference to undeclared namespace prefix: '" + first + "'.";
    case E::kInvalidCharacter:
    case E::kNulCharacter: return "An invalid character was found in text content.";
    case E::kEmptyCharacterReference:
    case E::kInvalidCharacterReference: return "Invalid character reference.";
    case E::kReferenceSemicolon: return "Expecting ';'.";
    case E::kUndefinedEntity: return "Reference to undefined entity '" + first + "'.";
    case E::kExternalEntity:
      return "Reference to external entity '" + first + "' (\"" + Utf16ToUtf8(failure.second) +
             "\"): external entities are never read.";
    case E::kExpansionLimit: return "Entity expansion exceeds the limit.";
    case E::kDefaultsLimit: return "Attribute defaults exceed the limit.";
  }
  return "Invalid document.";
}

std::string ParseFailureMessage(const TElXMLParseFailure& failure, std::string_view text) {
  const std::size_t at = failure.textIndex;
  std::size_t line = 1, line_start = 0;
  for (std::size_t k = 0; k < at && k < text.size(); ++k) {
    if (text[k] == '\n' || (text[k] == '\r' && (k + 1 >= text.size() || text[k + 1] != '\n'))) {
      ++line;
      line_start = k + 1;
    }
  }
  std::size_t line_end = line_start;
  while (line_end < text.size() && text[line_end] != '\r' && text[line_end] != '\n') ++line_end;
  // Forty units take at most four bytes each.
  std::u16string source = TextOfStored(text.substr(line_start, std::min<std::size_t>(160, line_end - line_start)));
  // The 160-byte slice may still hold more than forty units, so it is cut to forty.
  if (source.size() > 40) source.resize(40);
  return ParseFailureReason(failure) + "\r\nLine: " + std::to_string(line) + "\r\n" + Utf16ToUtf8(source);
}

}  // namespace quelvo
