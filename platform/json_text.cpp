/*
 * Builds JSON text by appending to a caller's string: AppendJsonString escapes one string, and the
 * field helpers put a quoted name before it.
 */
#include "platform/json_text.h"

#include <cstdio>

namespace quelvo {

void AppendJsonString(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      // Bytes from 0x80 up pass unchanged, so UTF-8 sequences stay intact.
      out.push_back(c);
    }
  }
  out.push_back('"');
}

void AppendJsonField(std::string& out, std::string_view name, std::string_view value) {
  AppendJsonString(out, name);
  out += ": ";
  AppendJsonString(out, value);
}

void AppendJsonNullableField(std::string& out, std::string_view name, const std::optional<std::string>& value) {
  if (value) return AppendJsonField(out, name, std::string_view(*value));
  AppendJsonString(out, name);
  out += ": null";
}

}  // namespace quelvo
