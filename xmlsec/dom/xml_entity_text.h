// What entity and character references stand for: the one resolver that
// the tree (attribute values read by program), the document type reader and
// the writers share, with its expansion limits.
#pragma once

#include <string>
#include <string_view>

#include "xmlsec/dom/xml_dom_character_data.h"
#include "xmlsec/dom/xml_dom_document_type.h"

namespace quelvo {

// Appends the character of a character reference, the character of a
// predefined entity, the replacement text declared in the internal subset,
// or else the reference as written ("&name;").
void AppendEntityText(const TElXMLDOMEntityReference& ref, std::u16string& out);

// The character a predefined entity ("amp", "lt", "gt", "quot", "apos")
// stands for, or 0.
char16_t PredefinedEntityCharacter(std::u16string_view name);
// The code point of a character reference as written between "&" and ";"
// ("#233" or "#xE9"), or -1 when it is none or lies above U+10FFFF.
long CharacterReferenceCode(std::u16string_view reference);

// Appends `text` with its references resolved: a character reference to a
// Unicode scalar value, a predefined entity, an internal entity of `doctype`
// (null: none). With `nested` an entity's replacement text is resolved in
// turn, at most 16 entities deep, and a result longer than 4,194,304
// characters raises EElXMLError "Entity expansion exceeds the limit";
// without, it is appended as declared. Any other reference stays as written.
void AppendResolvedText(std::u16string_view text, const TElXMLDOMDocumentType* doctype, bool nested,
                        std::u16string& out);

}  // namespace quelvo
