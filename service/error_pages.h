// The two error pages: the one an action's exception becomes, and the one
// written when the request cannot even be read.
#pragma once

#include <string>
#include <string_view>

namespace quelvo {

// An exception message as text: UTF-8, or byte for byte when it is not.
std::u16string MessageText(std::string_view message);

// Escapes &, <, >, " and ' for HTML text and attribute values.
std::u16string HtmlEscape(std::u16string_view text);
// Escapes &, <, > and " only: for values shown in an answer page, so that a
// value without them keeps its exact bytes.
std::u16string HtmlEscapeValue(std::u16string_view text);

// The "Internal Application Error" page; message and path are escaped,
// since both can come from the client.
std::u16string ApplicationErrorPage(std::u16string_view message, std::u16string_view path);

// The whole start-up failure answer, header block and page, in the ANSI
// code page. Line breaks in the message are flattened in the status line so
// it cannot end the header block early.
std::string StartupErrorResponse(std::string_view class_name, std::string_view message);

}  // namespace quelvo
