// The CFE rules that single CFE and envelope signing share: the signing
// time stamp "TmstFirma" and the one-line form of a signed document.
#pragma once

#include <string>

#include "platform/date_time.h"
#include "xmlsec/dom/xml_dom.h"

namespace quelvo {

// The stamp's text: UTC to the second, as 2020-03-05T14:07:09Z.
std::u16string TimestampText(const CivilTime& utc);
// Inserts "TmstFirma" holding `stamp` as the first child of `element`, in the
// element's namespace and with its prefix, unless it has one already (by
// qualified name, or by local name in the element's namespace). Returns the
// new element, or null when there was one.
TElXMLDOMElement* StampSigningTime(TElXMLDOMDocument& document, TElXMLDOMElement* element,
                                   const std::u16string& stamp);
// Tabs and line breaks of the white space that indents elements (blank text
// beside element siblings) go, so that a one-line text of the document is
// the text that gets signed. Line breaks that are content stay.
void RemoveIndentationLineBreaks(TElXMLDOMElement* root);
// The document text as one line: no declaration, tabs and line breaks of the
// markup gone, those of the content as character references, trimmed.
std::u16string OneLineWithoutDeclaration(const std::u16string& text);
// `document` written through a UTF-8 codec without byte-order mark, as text.
std::u16string SaveAsUtf8Text(TElXMLDOMDocument& document, TElXMLCanonicalizationMethod method);

}  // namespace quelvo
