// The escaping of character data and attribute values for every writing mode.
#pragma once

#include <string>
#include <string_view>

#include "xmlsec/writer/xml_output_text.h"

namespace quelvo {

struct TElXMLEscapeMode {
  bool attribute = false;  // an attribute value rather than text
  bool canonical = false;
  // The quote around the value; an apostrophe (plain form only) is escaped.
  char16_t quote = u'"';
  // Plain form of a value set by program: CR is escaped as in canonical form.
  bool programSet = false;
};

// Appends `text` escaped for `mode`: a text of the tree as it is stored
// (UTF-8, see TElXMLStoredText), or UTF-16 made by program.
void AppendEscaped(TElXMLOutputText& out, std::string_view utf8, const TElXMLEscapeMode& mode);
void AppendEscaped(TElXMLOutputText& out, std::u16string_view text, const TElXMLEscapeMode& mode);
// Appends "&#x" + upper-case hexadecimal without leading zeros + ";".
void AppendHexReference(TElXMLOutputText& out, char32_t code);

}  // namespace quelvo
