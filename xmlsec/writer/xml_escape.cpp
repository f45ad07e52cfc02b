#include "xmlsec/writer/xml_escape.h"

#include "xmlsec/dom/xml_utf8_scan.h"

namespace quelvo {

void AppendHexReference(std::u16string& out, char32_t code) {
  char16_t digits[8];
  int n = 0;
  do {
    unsigned d = code & 0xF;
    digits[n++] = static_cast<char16_t>(d < 10 ? u'0' + d : u'A' + d - 10);
    code >>= 4;
  } while (code != 0);
  out.append(u"&#x");
  while (n > 0) out.push_back(digits[--n]);
  out.push_back(u';');
}

namespace {

// What `ch` becomes, or an empty view when it is written as itself. A
// control character other than TAB, LF and CR gets a hexadecimal reference
// (signalled by the one-character "#").
std::u16string_view Replacement(char16_t ch, const TElXMLEscapeMode& m) {
  switch (ch) {
    case u'&': return u"&amp;";
    case u'<': return u"&lt;";
    case u'>': return m.attribute ? u"" : u"&gt;";
    case u'"': return m.attribute ? u"&quot;" : u"";
    case u'\'': return m.attribute && !m.canonical && m.quote == u'\'' ? u"&apos;" : u"";
    case u'\n': return m.attribute ? u"&#xA;" : u"";
    case u'\t': return m.attribute ? u"&#x9;" : u"";
    case u'\r': return m.canonical || (m.attribute && m.programSet) ? u"&#xD;" : u"";
    default: return ch < 0x20 ? u"#" : u"";
  }
}

bool MayNeedEscape(char16_t ch) {
  return ch < 0x20 || ch == u'&' || ch == u'<' || ch == u'>' || ch == u'"' || ch == u'\'';
}

}  // namespace

void AppendEscaped(std::u16string& out, std::u16string_view text, const TElXMLEscapeMode& mode) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t ch = text[i];
    if (!MayNeedEscape(ch)) continue;
    std::u16string_view rep = Replacement(ch, mode);
    if (rep.empty()) continue;
    out.append(text.substr(run, i - run));
    if (rep == u"#") AppendHexReference(out, ch);
    else out.append(rep);
    run = i + 1;
  }
  out.append(text.substr(run));
}

// Every character that may be escaped is ASCII, and no byte of another
// character is below 0x80: the UTF-8 is scanned byte by byte.
void AppendEscaped(std::u16string& out, std::string_view utf8, const TElXMLEscapeMode& mode) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto ch = static_cast<unsigned char>(utf8[i]);
    if (!MayNeedEscape(ch)) continue;
    std::u16string_view rep = Replacement(ch, mode);
    if (rep.empty()) continue;
    AppendWindowTextAsUtf16(out, utf8.substr(run, i - run));
    if (rep == u"#") AppendHexReference(out, ch);
    else out.append(rep);
    run = i + 1;
  }
  AppendWindowTextAsUtf16(out, utf8.substr(run));
}

}  // namespace quelvo
