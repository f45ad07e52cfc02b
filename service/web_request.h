// The CGI request: the variables it is built from (with the "HTTP_"
// fallback), the body bytes read from standard input, and the parsed
// content fields and uploaded files.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "platform/settings.h"
#include "platform/stream.h"
#include "service/body_parsers.h"

namespace quelvo {

// Gives the raw value of an environment variable, nullopt when unset.
using CgiVariables = std::function<std::optional<std::string>(const std::string& name)>;

// The variables of a null-terminated list of "NAME=value" (a CGI process's
// environment, a FastCGI request's parameters), which must outlive the
// lookup; the first of a name counts.
CgiVariables VariableList(const char* const* variables);

// A body larger than QUELVO_MAX_BODY allows; nothing of it is read.
QUELVO_EXCEPTION(ERequestTooLarge, Exception);

// What a web server lets through by default.
inline constexpr std::uint64_t kDefaultMaxBody = 64u << 20;

// Decimal integer with an optional sign; -1 for an empty, non-numeric or
// out-of-range value.
std::int64_t ParseContentLength(std::u16string_view value);

class TWebRequest {
 public:
  // Reads the variables, then exactly ContentLength() bytes from `input`
  // when that is above 0, stopping early when the input ends. Raises
  // ERequestTooLarge, before reading, for a body above the settings'
  // QUELVO_MAX_BODY.
  TWebRequest(const CgiVariables& variables, const Settings& settings, TStream& input);
  // The uploaded files point into the body: a request stays where it is.
  TWebRequest(const TWebRequest&) = delete;
  TWebRequest& operator=(const TWebRequest&) = delete;

  // The variable `name`; when that is empty and `name` starts with "HTTP_",
  // the same name without the prefix (HTTP_CONTENT_TYPE falls back to
  // CONTENT_TYPE). Text in the ANSI code page.
  std::u16string GetFieldByName(const std::string& name) const;

  const std::u16string& Method() const { return method_; }
  const std::u16string& ProtocolVersion() const { return protocol_version_; }
  const std::u16string& PathInfo() const { return path_info_; }
  const std::u16string& ContentType() const { return content_type_; }
  std::int64_t ContentLength() const { return content_length_; }
  const std::string& RawContent() const { return raw_content_; }
  // The settings the request is answered under.
  const Settings& RequestSettings() const { return settings_; }

  // True when the body is read as fields and files: there is none, or it is
  // a URL-encoded form or multipart/form-data (any other body is never
  // form-decoded).
  bool BodyIsForm() const;

  // The body is parsed on first use of either, with at most
  // QUELVO_MAX_FORM_FIELDS fields and files; raises the parsers' errors.
  const TStringList& ContentFields();
  const std::vector<TUploadedFile>& Files();

  // Frees the body once the document is taken from it: RawContent() and
  // Files() are empty afterwards; ContentFields() keeps its lines.
  void ReleaseBody();
  // Hands the body's bytes over without copying them, then releases the body
  // as ReleaseBody does. With `part` (a range of RawContent(), such as an
  // uploaded file's Data) the bytes are cut to it in place.
  std::string TakeBody();
  std::string TakeBody(std::string_view part);

 private:
  // The server's variable `name`, else the client header HTTP_<name>.
  std::u16string ServerFirst(const std::string& name) const;
  void ReadBody(TStream& input);
  const TParsedBody& Parsed();

  CgiVariables variables_;
  Settings settings_;
  std::u16string method_;
  std::u16string protocol_version_;
  std::u16string path_info_;
  std::u16string content_type_;
  std::int64_t content_length_ = -1;
  std::string raw_content_;
  std::optional<TParsedBody> parsed_;
};

}  // namespace quelvo
