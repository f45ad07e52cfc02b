/*
 * Turns a parser failure into text. Each failure code maps to a fixed pattern, and the failure's
 * two arguments, converted to UTF-8, replace the pattern's %1 and %2 markers. EngineParseMessage
 * gives that wording alone. The EXMLDOMParseError constructor puts the position before it, in
 * decimal and in upper-case hexadecimal, and then keeps the failure itself as data.
 */
#include "xmlsec/dom/xml_parse_errors.h"

#include <cstdio>
#include <utility>

#include "platform/unicode.h"

namespace quelvo {
namespace {

// The engine's wording of each failure; "%1" and "%2" stand for the first
// and second argument.
const char* WordingOf(TElXMLParseError error) {
  using E = TElXMLParseError;
  // Several codes share the generic "parsing error" wording, so the code has to be read from the
  // failure's data to tell them apart; the switch has no default.
  switch (error) {
    case E::kDeclarationVersion: return "got unexpected string instead of 'version'";
    case E::kDeclarationQuote: return "ParseStartUp: quote expected";
    case E::kDeclarationEquals: return "ParseStartUp: \"=\" expected";
    case E::kDeclarationValue: return "got unexpected string instead of '%1'";
    case E::kDeclarationBlank: return "ParseStartUp: white space expected";
    case E::kDeclarationEncoding: return "ParseStartUp: expected letter (A-Z,a-z)";
    // The opening quote is the only argument and stands on both sides of each word: with an
    // apostrophe the text reads 'yes' or 'no' expected.
    case E::kDeclarationStandalone: return "%1yes%1 or %1no%1 expected";
    case E::kDeclarationEnd: return "got unexpected string instead of '?>'";
    case E::kElementExpected: return "TElXMLDOMDocument: element expected";
    case E::kNoDocumentElement: return "TElXMLDOMDocument: document element expected";
    case E::kSecondDocumentElement: return "TElXMLDOMDocument: only one document element is allowed";
    case E::kDuplicateDocumentType: return "TElXMLDOMDocument: duplicate DTD";
    case E::kDocumentTypeAfterElement: return "TElXMLDOMDocument: DTD after the document element";
    case E::kDocumentTypeSyntax: return "TElXMLDOMDocument: DTD parsing error";
    case E::kUnexpectedEnd: return "TElXMLDOMDocument: parsing error";
    case E::kBadMarkup: return "TElXMLDOMDocument: parsing error";
    case E::kNameStart: return "TElXMLDOMDocument: parsing error";
    // The second argument, the open element's name, is printed first: for "</b>" closing an open
    // <a> the text is "closing tag name mismatch: [a] vs [b]".
    case E::kEndTagMismatch: return "TElXMLDOMElement: closing tag name mismatch: [%2] vs [%1]";
    case E::kEndTagClose: return "TElXMLDOMElement: \">\" expected";
    case E::kNotClosed: return "TElXMLDOMElement: elements not closed: [%1]";
    case E::kEntityEndsElement: return "TElXMLDOMElement: entity replacement text ends an element it did not open";
    case E::kEntityLeavesElementOpen: return "TElXMLDOMElement: element not closed in its entity replacement text";
    case E::kNestedTooDeeply: return "TElXMLDOMElement: elements nested too deeply";
    case E::kStartTagEnd: return "TElXMLDOMElement: name expected";
    case E::kAttributeName: return "TElXMLDOMElement: name expected";
    case E::kAttributeNameNoBlank: return "TElXMLDOMElement: name expected";
    case E::kAttributeBlank: return "TElXMLDOMElement: white space expected before an attribute";
    case E::kAttributeEquals: return "TElXMLDOMAttr: missing '='";
    case E::kAttributeQuote: return "TElXMLDOMAttr: quotes expected";
    case E::kAttributeLessThan: return "TElXMLDOMAttr: '<' in an attribute value";
    case E::kDuplicateAttribute: return "TElXMLDOMAttr: duplicate attribute [%1]";
    case E::kNotQualifiedElement: return "TElXMLDOMElement: not a qualified name: [%1]";
    case E::kNotQualifiedAttribute: return "TElXMLDOMAttr: not a qualified name: [%1]";
    case E::kEmptyPrefixBinding: return "TElXMLDOMAttr: a prefix cannot be bound to the empty name";
    case E::kUndeclaredPrefix: return "TElXMLDOMElement: undeclared namespace prefix [%1]";
    case E::kInvalidCharacter: return "TElXMLDOMDocument: invalid character";
    case E::kNulCharacter: return "TElXMLDOMElement: unexpected NUL character";
    case E::kEmptyCharacterReference: return "TElXMLDOMEntityReference: entity is empty";
    case E::kInvalidCharacterReference: return "TElXMLDOMEntityReference: not a character";
    case E::kEntityNameStart: return "TElXMLDOMEntityReference: entity name expected";
    case E::kReferenceSemicolon: return "got unexpected string instead of ';'";
    case E::kUndefinedEntity: return "TElXMLDOMEntityReference: undefined entity [%1]";
    case E::kExternalEntity:
      return "TElXMLDOMEntityReference: entity [%1] is external (\"%2\"); external entities are never read";
    case E::kExpansionLimit: return "Entity expansion exceeds the limit";
    case E::kDefaultsLimit: return "Attribute defaults exceed the limit";
    case E::kMisplacedDeclaration: return "you can't use \"<?xml\" here";
    case E::kInstructionTarget: return "TElXMLDOMDocument: parsing error";
    case E::kInstructionBlank: return "TElXMLDOMDocument: parsing error";
  }
  // Reached only for a value that matches none of the cases above.
  return "TElXMLDOMDocument: parsing error";
}

// Copies the pattern byte by byte. The argument text is appended to the output and is not scanned
// again, so a "%1" inside a name stays as it is.
std::string Fill(const char* pattern, std::u16string_view first, std::u16string_view second) {
  std::string out;
  for (const char* p = pattern; *p; ++p) {
    // At the end of the pattern p[1] is the terminating NUL, which matches neither digit, so a
    // trailing '%' is copied as it is.
    if (p[0] == '%' && (p[1] == '1' || p[1] == '2')) {
      out += Utf16ToUtf8(p[1] == '1' ? first : second);
      // This step and the loop's own step skip both marker characters.
      ++p;
    } else {
      out.push_back(*p);
    }
  }
  return out;
}

// The value is formatted as unsigned, so a negative value prints as its two's-complement bits; 32
// bytes leave room for the 16 digits of any 64-bit value. For example, 255 gives "FF".
std::string UpperHex(std::int64_t value) {
  char hex[32];
  std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(value));
  return hex;
}

}  // namespace

std::string EngineParseMessage(const TElXMLParseFailure& failure) {
  return Fill(WordingOf(failure.code), failure.first, failure.second);
}

// For position 26 the message begins "XML parse error at position 26 (0x1A): ". The base class is
// built before the member, so failure is read here before it is moved into failure_.
EXMLDOMParseError::EXMLDOMParseError(TElXMLParseFailure failure)
    : EXMLDOMSyntax("XML parse error at position " + std::to_string(failure.position) + " (0x" +
                    UpperHex(failure.position) + "): " + EngineParseMessage(failure)),
      failure_(std::move(failure)) {}

}  // namespace quelvo
