/*
 * Holds text as UTF-16 lines: bytes are decoded by their byte-order mark, split into lines by
 * SetText, searched as name=value pairs and joined back with CR LF.
 */
#include "platform/string_list.h"

#include "platform/ascii.h"
#include "platform/charset.h"
#include "platform/stream.h"
#include "platform/unicode.h"

namespace quelvo {
namespace {

std::u16string DecodeUtf16(std::string_view bytes, bool big_endian) {
  std::u16string out;
  out.reserve(bytes.size() / 2);
  // An odd final byte has no partner and is dropped.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    auto first = static_cast<unsigned char>(bytes[i]);
    auto second = static_cast<unsigned char>(bytes[i + 1]);
    // Little-endian 41 00 and big-endian 00 41 both give U+0041.
    out.push_back(static_cast<char16_t>(big_endian ? (first << 8) | second : (second << 8) | first));
  }
  return out;
}

}  // namespace

std::u16string TStringList::Values(std::u16string_view name) const {
  for (const std::u16string& line : lines_) {
    std::size_t eq = line.find(u'=');
    // The first matching line wins, so later duplicates are ignored.
    if (eq != std::u16string::npos && EqualsIgnoringAsciiCase(std::u16string_view(line).substr(0, eq), name))
      return line.substr(eq + 1);
  }
  return {};
}

std::u16string TStringList::Text() const {
  std::u16string text;
  for (const std::u16string& line : lines_) {
    text += line;
    text += u"\r\n";
  }
  return text;
}

void TStringList::SetText(std::u16string_view text) {
  lines_.clear();
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines_.emplace_back(text.substr(start, i - start));
    // CR LF counts as one break: "a\r\nb\n\nc" gives "a", "b", "" and "c".
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines_.emplace_back(text.substr(start));
}

void TStringList::LoadFromBytes(std::string_view bytes) { SetText(DecodeTextByBom(bytes)); }

void TStringList::LoadFromFile(const std::string& path) {
  TMemoryStream contents;
  contents.LoadFromFile(path);
  LoadFromBytes(contents.Data());
}

std::u16string DecodeTextByBom(std::string_view bytes) {
  // The UTF-8 mark is three bytes and the UTF-16 marks two; each is stripped before decoding.
  if (bytes.starts_with("\xEF\xBB\xBF")) return Utf8ToUtf16(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE")) return DecodeUtf16(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return DecodeUtf16(bytes.substr(2), true);
  return AnsiToUnicode(bytes);
}

}  // namespace quelvo
