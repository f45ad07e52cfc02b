#include "xmlsec/dom/xml_parse_errors.h"

#include "platform/unicode.h"

namespace quelvo {
namespace {

struct Wording {
  const char* engine;
  const char* component;
};

// "%1" and "%2" stand for the first and second detail.
Wording WordingOf(TElXMLParseError error) {
  using E = TElXMLParseError;
  switch (error) {
    case E::kDeclarationVersion: return {"got unexpected string instead of 'version'", "Invalid xml declaration."};
    case E::kDeclarationQuote:
      return {"ParseStartUp: quote expected",
              "A string literal was expected, but no opening quote character was found."};
    case E::kDeclarationEquals:
      return {"ParseStartUp: \"=\" expected", "Missing equals sign between attribute and attribute value."};
    case E::kDeclarationValue: return {"got unexpected string instead of '%1'", "Invalid xml declaration."};
    case E::kDeclarationBlank: return {"ParseStartUp: white space expected", "Required white space was missing."};
    case E::kDeclarationEncoding: return {"ParseStartUp: expected letter (A-Z,a-z)", "Invalid xml declaration."};
    case E::kDeclarationStandalone: return {"%1yes%1 or %1no%1 expected", "Invalid xml declaration."};
    case E::kDeclarationEnd: return {"got unexpected string instead of '?>'", "Invalid xml declaration."};
    case E::kElementExpected:
      return {"TElXMLDOMDocument: element expected", "Invalid at the top level of the document."};
    case E::kNoDocumentElement:
      return {"TElXMLDOMDocument: document element expected", "XML document must have a top level element."};
    case E::kSecondDocumentElement:
      return {"TElXMLDOMDocument: only one document element is allowed",
              "Only one top level element is allowed in an XML document."};
    case E::kDuplicateDocumentType:
      return {"TElXMLDOMDocument: duplicate DTD", "Cannot have a DTD declaration outside of a DTD."};
    case E::kDocumentTypeAfterElement:
      return {"TElXMLDOMDocument: DTD after the document element", "Cannot have a DTD declaration outside of a DTD."};
    case E::kDocumentTypeSyntax:
      return {"TElXMLDOMDocument: DTD parsing error", "The document type declaration is not well-formed."};
    case E::kUnexpectedEnd: return {"TElXMLDOMDocument: parsing error", "Unexpected end of input."};
    case E::kBadMarkup: return {"TElXMLDOMDocument: parsing error", "Incorrect syntax was used in a comment."};
    case E::kNameStart: return {"TElXMLDOMDocument: parsing error", "A name was started with an invalid character."};
    case E::kEndTagMismatch:
      return {"TElXMLDOMElement: closing tag name mismatch: [%2] vs [%1]",
              "End tag '%1' does not match the start tag '%2'."};
    case E::kEndTagClose: return {"TElXMLDOMElement: \">\" expected", "Expecting '>'."};
    case E::kNotClosed:
      return {"TElXMLDOMElement: elements not closed: [%1]", "The following tags were not closed: %1."};
    case E::kEntityEndsElement:
      return {"TElXMLDOMElement: entity replacement text ends an element it did not open",
              "An entity's replacement text ends an element it did not open."};
    case E::kEntityLeavesElementOpen:
      return {"TElXMLDOMElement: element not closed in its entity replacement text",
              "An element is not closed in its entity's replacement text."};
    case E::kNestedTooDeeply:
      return {"TElXMLDOMElement: elements nested too deeply", "Elements are nested too deeply."};
    case E::kStartTagEnd: return {"TElXMLDOMElement: name expected", "Unexpected end of input."};
    case E::kAttributeName:
      return {"TElXMLDOMElement: name expected", "A name was started with an invalid character."};
    case E::kAttributeNameNoBlank: return {"TElXMLDOMElement: name expected", "Required white space was missing."};
    case E::kAttributeBlank:
      return {"TElXMLDOMElement: white space expected before an attribute", "Required white space was missing."};
    case E::kAttributeEquals:
      return {"TElXMLDOMAttr: missing '='", "Missing equals sign between attribute and attribute value."};
    case E::kAttributeQuote:
      return {"TElXMLDOMAttr: quotes expected",
              "A string literal was expected, but no opening quote character was found."};
    case E::kAttributeLessThan:
      return {"TElXMLDOMAttr: '<' in an attribute value", "The character '<' cannot be used in an attribute value."};
    case E::kDuplicateAttribute: return {"TElXMLDOMAttr: duplicate attribute [%1]", "Duplicate attribute."};
    case E::kNotQualifiedElement:
      return {"TElXMLDOMElement: not a qualified name: [%1]",
              "The name '%1' is not a qualified name: a colon may only separate a prefix from a local name."};
    case E::kNotQualifiedAttribute:
      return {"TElXMLDOMAttr: not a qualified name: [%1]",
              "The name '%1' is not a qualified name: a colon may only separate a prefix from a local name."};
    case E::kEmptyPrefixBinding:
      return {"TElXMLDOMAttr: a prefix cannot be bound to the empty name",
              "Invalid namespace declaration: a prefix cannot be bound to the empty name."};
    case E::kUndeclaredPrefix:
      return {"TElXMLDOMElement: undeclared namespace prefix [%1]", "Reference to undeclared namespace prefix: '%1'."};
    case E::kInvalidCharacter:
      return {"TElXMLDOMDocument: invalid character", "An invalid character was found in text content."};
    case E::kNulCharacter:
      return {"TElXMLDOMElement: unexpected NUL character", "An invalid character was found in text content."};
    case E::kEmptyCharacterReference:
      return {"TElXMLDOMEntityReference: entity is empty", "Invalid character reference."};
    case E::kInvalidCharacterReference:
      return {"TElXMLDOMEntityReference: not a character", "Invalid character reference."};
    case E::kEntityNameStart:
      return {"TElXMLDOMEntityReference: entity name expected", "A name was started with an invalid character."};
    case E::kReferenceSemicolon: return {"got unexpected string instead of ';'", "Expecting ';'."};
    case E::kUndefinedEntity:
      return {"TElXMLDOMEntityReference: undefined entity [%1]", "Reference to undefined entity '%1'."};
    case E::kExternalEntity:
      return {"TElXMLDOMEntityReference: entity [%1] is external (\"%2\"); external entities are never read",
              "Reference to external entity '%1' (\"%2\"): external entities are never read."};
    case E::kExpansionLimit: return {"Entity expansion exceeds the limit", "Entity expansion exceeds the limit."};
    case E::kDefaultsLimit: return {"Attribute defaults exceed the limit", "Attribute defaults exceed the limit."};
    case E::kMisplacedDeclaration: return {"you can't use \"<?xml\" here", "Invalid xml declaration."};
    case E::kInstructionTarget:
      return {"TElXMLDOMDocument: parsing error", "A name was started with an invalid character."};
    case E::kInstructionBlank: return {"TElXMLDOMDocument: parsing error", "Required white space was missing."};
  }
  return {"TElXMLDOMDocument: parsing error", "Invalid document."};
}

std::string Fill(const char* pattern, std::u16string_view first, std::u16string_view second) {
  std::string out;
  for (const char* p = pattern; *p; ++p) {
    if (p[0] == '%' && (p[1] == '1' || p[1] == '2')) {
      out += Utf16ToUtf8(p[1] == '1' ? first : second);
      ++p;
    } else {
      out.push_back(*p);
    }
  }
  return out;
}

}  // namespace

std::string EngineParseMessage(TElXMLParseError error, std::u16string_view first, std::u16string_view second) {
  return Fill(WordingOf(error).engine, first, second);
}

std::string ComponentParseReason(TElXMLParseError error, std::u16string_view first, std::u16string_view second) {
  return Fill(WordingOf(error).component, first, second);
}

}  // namespace quelvo
