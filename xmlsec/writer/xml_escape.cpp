#include "xmlsec/writer/xml_escape.h"

#include <array>
#include <type_traits>

namespace quelvo {

void AppendHexReference(TElXMLOutputText& out, char32_t code) {
  char digits[8];
  int n = 0;
  do {
    unsigned d = code & 0xF;
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
    code >>= 4;
  } while (code != 0);
  std::string& bytes = out.Bytes();
  bytes.append("&#x");
  while (n > 0) bytes.push_back(digits[--n]);
  bytes.push_back(';');
}

namespace {

// What `ch` becomes, or an empty view when it is written as itself. A
// control character other than TAB, LF and CR gets a hexadecimal reference
// (signalled by the one-character "#"). Every character escaped is ASCII.
std::string_view Replacement(char16_t ch, const TElXMLEscapeMode& m) {
  switch (ch) {
    case u'&': return "&amp;";
    case u'<': return "&lt;";
    case u'>': return m.attribute ? "" : "&gt;";
    case u'"': return m.attribute ? "&quot;" : "";
    case u'\'': return m.attribute && !m.canonical && m.quote == u'\'' ? "&apos;" : "";
    case u'\n': return m.attribute ? "&#xA;" : "";
    case u'\t': return m.attribute ? "&#x9;" : "";
    case u'\r': return m.canonical || (m.attribute && m.programSet) ? "&#xD;" : "";
    default: return ch < 0x20 ? "#" : "";
  }
}

// The characters some mode escapes, by code below 0x80.
const std::array<bool, 0x80> kMayNeedEscape = [] {
  std::array<bool, 0x80> t{};
  for (unsigned c = 0; c < 0x20; ++c) t[c] = true;
  for (char c : {'&', '<', '>', '"', '\''}) t[static_cast<unsigned char>(c)] = true;
  return t;
}();

bool MayNeedEscape(char16_t ch) { return ch < 0x80 && kMayNeedEscape[ch]; }

// Appends the escaped form of `text` (bytes or UTF-16 units: nothing that
// is escaped is part of another character), `append` taking each run that
// is written as it is.
template <class Char, class AppendRun>
void AppendEscapedUnits(TElXMLOutputText& out, std::basic_string_view<Char> text, const TElXMLEscapeMode& mode,
                        AppendRun appendRun) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto ch = static_cast<std::make_unsigned_t<Char>>(text[i]);
    if (!MayNeedEscape(ch)) continue;
    std::string_view rep = Replacement(ch, mode);
    if (rep.empty()) continue;
    appendRun(text.substr(run, i - run));
    if (rep == "#") AppendHexReference(out, ch);
    else out.AppendUtf8(rep);
    run = i + 1;
  }
  appendRun(text.substr(run));
}

}  // namespace

void AppendEscaped(TElXMLOutputText& out, std::string_view utf8, const TElXMLEscapeMode& mode) {
  AppendEscapedUnits(out, utf8, mode, [&out](std::string_view run) { out.AppendUtf8(run); });
}

void AppendEscaped(TElXMLOutputText& out, std::u16string_view text, const TElXMLEscapeMode& mode) {
  AppendEscapedUnits(out, text, mode, [&out](std::u16string_view run) { out.append(run); });
}

}  // namespace quelvo
