/*
 * Splits a multipart/form-data body into uploaded files and plain form fields. ParseMultipartBody
 * finds each boundary delimiter in the raw bytes and hands the bytes between two of them to
 * AddPart, which separates headers from data at the first blank line and reads Content-Disposition
 * and Content-Type through ReadPartHeaders. Header parameters are split at semicolons outside
 * quotes, matched by name ignoring ASCII case, then URL-decoded.
 */
#include <string.h>

#include <algorithm>

#include "platform/ascii.h"
#include "platform/charset.h"
#include "platform/string_list.h"
#include "service/body_parsers.h"
#include "service/url_decode.h"

namespace quelvo {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// Splits at ";" outside double quotes.
std::vector<std::u16string_view> SplitParameters(std::u16string_view value) {
  std::vector<std::u16string_view> parameters;
  bool quoted = false;
  std::size_t start = 0;
  // Running one past the end pushes the last parameter, which has no ";" after it; `form-data;
  // name="a;b"` gives `form-data` and ` name="a;b"`.
  for (std::size_t i = 0; i <= value.size(); ++i) {
    if (i < value.size() && value[i] == u'"') quoted = !quoted;
    if (i == value.size() || (value[i] == u';' && !quoted)) {
      parameters.push_back(value.substr(start, i - start));
      start = i + 1;
    }
  }
  return parameters;
}

// The values of parameter `name` as written, surrounding quotes removed.
std::vector<std::u16string_view> ParameterValues(std::u16string_view header_value, std::u16string_view name) {
  std::vector<std::u16string_view> values;
  for (std::u16string_view parameter : SplitParameters(header_value)) {
    while (!parameter.empty() && parameter.front() == u' ') parameter.remove_prefix(1);
    std::size_t eq = parameter.find(u'=');
    if (eq == std::u16string_view::npos || !EqualsIgnoringAsciiCase(parameter.substr(0, eq), name)) continue;
    std::u16string_view value = parameter.substr(eq + 1);
    // Quotes go only when both ends have one: `filename="x.xml"` gives `x.xml`, while `name=a`
    // stays `a`.
    if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"') value = value.substr(1, value.size() - 2);
    values.push_back(value);
  }
  return values;
}

// has_content_type tells an absent Content-Type from an empty one.
struct PartHeaders {
  std::u16string name;
  std::u16string file_name;
  std::u16string content_type;
  bool has_content_type = false;
};

PartHeaders ReadPartHeaders(std::string_view block) {
  PartHeaders headers;
  TStringList lines;
  lines.SetText(AnsiToUnicode(block));
  for (const std::u16string& line : lines.Lines()) {
    std::size_t colon = line.find(u':');
    if (colon == std::u16string::npos) continue;
    std::u16string_view name = std::u16string_view(line).substr(0, colon);
    while (!name.empty() && name.back() == u' ') name.remove_suffix(1);
    std::u16string_view value = std::u16string_view(line).substr(colon + 1);
    while (!value.empty() && value.front() == u' ') value.remove_prefix(1);
    // A later Content-Disposition line replaces the name and file name of an earlier one.
    if (EqualsIgnoringAsciiCase(name, u"Content-Disposition")) {
      headers.name = HeaderParameter(value, u"name");
      headers.file_name = HeaderParameter(value, u"filename");
    } else if (EqualsIgnoringAsciiCase(name, u"Content-Type")) {
      headers.content_type = value;
      headers.has_content_type = true;
    }
  }
  return headers;
}

void AddPart(std::string_view part, std::size_t max_fields, TParsedBody& body) {
  std::size_t blank = part.find("\r\n\r\n");
  // Without a blank line the whole part is headers and data stays empty.
  std::string_view header_block = part.substr(0, blank);
  std::string_view data;
  if (blank != std::string_view::npos) {
    data = part.substr(blank + 4);
    // Drops the CRLF that comes before the next delimiter.
    data.remove_suffix(std::min<std::size_t>(2, data.size()));
  }
  PartHeaders headers = ReadPartHeaders(header_block);
  // Parts without a name are skipped.
  if (headers.name.empty()) return;
  if (!headers.file_name.empty()) {
    RequireRoomForField(body, max_fields);
    body.Files.push_back({headers.name, headers.file_name, headers.content_type, data});
  } else if (!headers.has_content_type) {
    RequireRoomForField(body, max_fields);
    body.ContentFields.Add(headers.name + u"=" + AnsiToUnicode(data));
  }
}

}  // namespace

std::u16string HeaderParameter(std::u16string_view header_value, std::u16string_view name) {
  std::vector<std::u16string_view> values = ParameterValues(header_value, name);
  // Only the first occurrence is returned; CountHeaderParameter reports how many there are.
  return values.empty() ? std::u16string() : UrlDecode(values.front());
}

std::size_t CountHeaderParameter(std::u16string_view header_value, std::u16string_view name) {
  return ParameterValues(header_value, name).size();
}

void ParseMultipartBody(std::string_view raw, std::u16string_view content_type, std::size_t max_fields,
                        TParsedBody& body) {
  std::u16string boundary = HeaderParameter(content_type, u"boundary");
  if (boundary.empty()) return;  // no delimiter to look for: nothing is a part
  // With boundary=abc the delimiter searched for is the bytes "--abc".
  const std::string delimiter = "--" + UnicodeToAnsi(boundary);
  auto find = [&](std::size_t from) {
    // A start past the end finds nothing rather than giving memmem a wrapped length.
    if (from > raw.size()) return std::string_view::npos;
    const void* found = memmem(raw.data() + from, raw.size() - from, delimiter.data(), delimiter.size());
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - raw.data()) : std::string_view::npos;
  };
  std::size_t current = find(0);
  while (current != std::string_view::npos) {
    std::size_t next = find(current + delimiter.size());
    if (next == std::string_view::npos) break;  // what follows the last delimiter is ignored
    // A part starts after the delimiter and its CRLF, clamped to next so adjacent delimiters give
    // an empty part: "--abc" at 0 gives start 7.
    std::size_t start = std::min(current + delimiter.size() + kCrLf.size(), next);
    AddPart(raw.substr(start, next - start), max_fields, body);
    // The closing "--abc--" is found as next, so the part before it is added, and the next search
    // finds nothing and ends the loop.
    current = next;
  }
}

}  // namespace quelvo
