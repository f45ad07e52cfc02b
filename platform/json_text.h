// JSON text: strings escaped as RFC 8259 asks, for the JSON answers and
// reports (UTF-8 in, UTF-8 out).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelvo {

// Appends `text` as a JSON string, quotes included: '"' and '\' escaped,
// control characters as \u00XX.
void AppendJsonString(std::string& out, std::string_view text);

// `"name": ` followed by the string (the field of an object).
void AppendJsonField(std::string& out, std::string_view name, std::string_view value);

// `"name": ` followed by the string, or by `null` for no value.
void AppendJsonNullableField(std::string& out, std::string_view name, const std::optional<std::string>& value);

}  // namespace quelvo
