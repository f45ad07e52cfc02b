// How the XML document component words a failure of the engine's parser: a
// reason of its own, then the line where the failure was found and the start
// of that line's text.
#pragma once

#include <string>
#include <string_view>

#include "xmlsec/dom/xml_parse_errors.h"

namespace quelvo {

// The reason alone ("Duplicate attribute.").
std::string ParseFailureReason(const TElXMLParseFailure& failure);

// "reason\r\nLine: N\r\ntext" for a failure in parsing `text` (the
// component's stored text, its text index a byte offset): N counts lines
// from 1 (CR LF, a lone CR and a lone LF each end one) up to the character
// at the failure's text index; text is the first 40 UTF-16 units of that line.
std::string ParseFailureMessage(const TElXMLParseFailure& failure, std::string_view text);

}  // namespace quelvo
