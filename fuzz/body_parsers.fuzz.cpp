// Feeds arbitrary bytes to the request-body parsers and the URL decoding.
// Input: the first line is the content type, the rest the body. Errors
// must surface as the program's exceptions, nothing else.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/charset.h"
#include "platform/exception.h"
#include "service/body_parsers.h"
#include "service/url_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quelvo;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t line_end = input.find('\n');
  std::string_view type_bytes = input.substr(0, line_end);
  std::string_view body = line_end == std::string_view::npos ? std::string_view() : input.substr(line_end + 1);
  std::u16string content_type = AnsiToUnicode(type_bytes);
  try {
    TParsedBody parsed =
        ParseRequestBody(body, content_type, static_cast<std::int64_t>(body.size()), kDefaultMaxFormFields);
    for (const TUploadedFile& file : parsed.Files)
      if (file.Data.size() > body.size()) __builtin_trap();
  } catch (const Exception&) {
  }
  try {
    UrlDecode(AnsiToUnicode(input));
  } catch (const Exception&) {
  }
  std::size_t fields = 0;
  ForEachFormField(AnsiToUnicode(input), [&](std::u16string_view) { ++fields; });
  return 0;
}
