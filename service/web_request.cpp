#include "service/web_request.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/charset.h"
#include "platform/unicode.h"
#include "service/content_type.h"

namespace quelvo {
namespace {

constexpr std::string_view kHttpPrefix = "HTTP_";

// Environment bytes are taken as UTF-8 where they are, else as ANSI bytes,
// and then held to what the ANSI code page can represent.
std::u16string ToAnsiText(const std::string& value) {
  std::optional<std::u16string> text = TryUtf8ToUtf16(value);
  if (!text) return AnsiToUnicode(value);
  return AnsiToUnicode(UnicodeToAnsi(*text));
}

}  // namespace

CgiVariables VariableList(const char* const* variables) {
  return [variables](const std::string& name) -> std::optional<std::string> {
    for (const char* const* entry = variables; entry && *entry; ++entry) {
      std::string_view text = *entry;
      if (text.size() > name.size() && text[name.size()] == '=' && text.starts_with(name))
        return std::string(text.substr(name.size() + 1));
    }
    return std::nullopt;
  };
}

std::int64_t ParseContentLength(std::u16string_view value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == u'+' || value[i] == u'-')) negative = value[i++] == u'-';
  if (i == value.size()) return -1;
  std::int64_t result = 0;
  for (; i < value.size(); ++i) {
    char16_t c = value[i];
    if (c < u'0' || c > u'9') return -1;
    if (result > (std::numeric_limits<std::int64_t>::max() - (c - u'0')) / 10) return -1;
    result = result * 10 + (c - u'0');
  }
  return negative ? -result : result;
}

TWebRequest::TWebRequest(const CgiVariables& variables, const Settings& settings, TStream& input)
    : variables_(variables), settings_(settings) {
  method_ = GetFieldByName("REQUEST_METHOD");
  protocol_version_ = GetFieldByName("SERVER_PROTOCOL");
  path_info_ = GetFieldByName("PATH_INFO");
  // The server's own variables win over a client header of the same name
  // ("Content_Type" arrives as HTTP_CONTENT_TYPE); the header form stays a
  // fallback for servers that pass only that.
  content_type_ = ServerFirst("CONTENT_TYPE");
  content_length_ = ParseContentLength(ServerFirst("CONTENT_LENGTH"));
  if (content_length_ > 0) {
    std::uint64_t limit = settings_.Size(&Settings::max_body, kDefaultMaxBody);
    if (static_cast<std::uint64_t>(content_length_) > limit)
      throw ERequestTooLarge("Request body of " + std::to_string(content_length_) +
                             " bytes exceeds the limit of " + std::to_string(limit) +
                             " bytes (QUELVO_MAX_BODY)");
    ReadBody(input);
  }
}

std::u16string TWebRequest::GetFieldByName(const std::string& name) const {
  std::string value = variables_(name).value_or("");
  // Only from a header's name to the standard one: the other way would let a
  // client header such as "Path-Info" (HTTP_PATH_INFO) stand in for what the
  // server sets, and choose the action past the server's access control.
  if (value.empty() && name.starts_with(kHttpPrefix))
    value = variables_(name.substr(kHttpPrefix.size())).value_or("");
  return ToAnsiText(value);
}

std::u16string TWebRequest::ServerFirst(const std::string& name) const {
  std::u16string value = GetFieldByName(name);
  return value.empty() ? GetFieldByName(std::string(kHttpPrefix) + name) : value;
}

void TWebRequest::ReadBody(TStream& input) {
  // Room for the promised length is reserved, within the limit, so that a
  // large body is not copied as it grows; memory is only taken as bytes
  // arrive, since the header's number is only a promise. A little more is
  // reserved, never touched unless used: a document taken from the body
  // grows by a byte at each lone line feed when it becomes lines.
  char block[65536];
  auto wanted = static_cast<std::uint64_t>(content_length_);
  raw_content_.reserve(static_cast<std::size_t>(wanted + wanted / 16 + 2));
  while (raw_content_.size() < wanted) {
    std::size_t ask = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof block, wanted - raw_content_.size()));
    std::size_t got = input.Read(block, ask);
    if (got == 0) break;
    raw_content_.append(block, got);
  }
}

bool TWebRequest::BodyIsForm() const {
  return content_length_ <= 0 || IsMultipartFormData(content_type_) || IsUrlEncodedForm(content_type_);
}

const TParsedBody& TWebRequest::Parsed() {
  if (!parsed_) {
    std::uint64_t max_fields = settings_.Size(&Settings::max_form_fields, kDefaultMaxFormFields);
    parsed_ = ParseRequestBody(raw_content_, content_type_, content_length_,
                               static_cast<std::size_t>(std::min<std::uint64_t>(max_fields, SIZE_MAX)));
  }
  return *parsed_;
}

const TStringList& TWebRequest::ContentFields() { return Parsed().ContentFields; }
const std::vector<TUploadedFile>& TWebRequest::Files() { return Parsed().Files; }

void TWebRequest::ReleaseBody() {
  Parsed();
  parsed_->Files.clear();
  std::string().swap(raw_content_);
}

std::string TWebRequest::TakeBody() { return TakeBody(raw_content_); }

std::string TWebRequest::TakeBody(std::string_view part) {
  const auto begin = reinterpret_cast<std::uintptr_t>(raw_content_.data());
  const auto at = reinterpret_cast<std::uintptr_t>(part.data());
  if (!part.empty() &&
      (part.size() > raw_content_.size() || at < begin || at - begin > raw_content_.size() - part.size()))
    throw Exception("TakeBody: the part does not lie in the request body");
  const std::size_t offset = part.empty() ? 0 : static_cast<std::size_t>(at - begin);
  Parsed();  // the fields stay readable
  std::string bytes;
  bytes.swap(raw_content_);
  ReleaseBody();
  if (offset > 0) bytes.erase(0, offset);
  bytes.resize(part.size());
  return bytes;
}
}  // namespace quelvo
