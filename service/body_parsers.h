// The request-body parsers: the plain form parser and the multipart/form-data
// parser, giving the request's content fields and uploaded files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exception.h"
#include "platform/stream.h"
#include "platform/string_list.h"

namespace quelvo {

struct TUploadedFile {
  std::u16string FieldName;
  std::u16string FileName;
  std::u16string ContentType;
  // The file's bytes where they are in the body that was parsed: valid as
  // long as that body is.
  std::string_view Data;

  // A readable stream over a copy of the file's bytes.
  std::unique_ptr<TStream> Stream() const { return std::make_unique<TMemoryStream>(std::string(Data)); }
};

struct TParsedBody {
  TStringList ContentFields;
  std::vector<TUploadedFile> Files;
};

// A form with more fields and files than QUELVO_MAX_FORM_FIELDS allows.
QUELVO_EXCEPTION(ETooManyFormFields, Exception);

// More fields than any form of the service has, by far; enough that a body
// of nothing but separators cannot make a field list of millions.
inline constexpr std::size_t kDefaultMaxFormFields = 1000;

// Raises ETooManyFormFields when `body` already holds `max_fields` fields
// and files, before one more is added.
void RequireRoomForField(const TParsedBody& body, std::size_t max_fields);

// Chooses the parser by content type: multipart when it starts with
// "multipart/form-data", case-sensitively; the form parser for a URL-encoded
// form (IsUrlEncodedForm); nothing for any other type (an XML document, a
// plain text), nor when `content_length` is 0 or less. Raises the
// URL-decoding errors, and ETooManyFormFields past `max_fields` fields and
// files.
TParsedBody ParseRequestBody(std::string_view raw, std::u16string_view content_type,
                             std::int64_t content_length, std::size_t max_fields);

// Fields of a URL-encoded form: the text (UTF-8 when the content type names
// charset UTF-8, else the ANSI code page) split by ForEachFormField, each
// field URL-decoded as a whole into one line as it is found.
void ParsePlainBody(std::string_view raw, std::u16string_view content_type, std::size_t max_fields,
                    TParsedBody& body);

// Calls `field` with each field of form text, in order, split at "&", CR,
// LF and the end. Line breaks before a field are skipped; an "&" at the
// start of a field gives an empty field; inside double quotes "&" does not
// split; a field that starts with a double quote loses it and ends at the
// closing one. The views point into `text`; nothing is copied.
void ForEachFormField(std::u16string_view text, const std::function<void(std::u16string_view)>& field);

// Parts between consecutive "--boundary" delimiters of the raw bytes: named
// parts with a file name become files (their data a view into `raw`), named parts without file name and
// without Content-Type become "name=value" fields, the rest is dropped.
void ParseMultipartBody(std::string_view raw, std::u16string_view content_type, std::size_t max_fields,
                        TParsedBody& body);

// The value of parameter `name` in a header value such as
// `form-data; name="a"; filename="b"` (parameters separated by ";", names
// without regard to case, quotes removed, URL-decoded); empty when absent.
std::u16string HeaderParameter(std::u16string_view header_value, std::u16string_view name);
// How many times parameter `name` appears in the header value.
std::size_t CountHeaderParameter(std::u16string_view header_value, std::u16string_view name);

}  // namespace quelvo
