#include "xmlsec/dom/xml_entity_text.h"

#include "xmlsec/dom/xml_dom_document.h"

namespace quelvo {

bool TElXMLDOMEntityReference::IsCharacterReference() const {
  return !fName->qualified.empty() && fName->qualified[0] == u'#';
}

long TElXMLDOMEntityReference::CharacterCode() const {
  if (!IsCharacterReference()) return -1;
  std::u16string_view digits = fNodeValue.View();
  int base = 10;
  if (!digits.empty() && digits[0] == u'$') {
    base = 16;
    digits.remove_prefix(1);
  }
  if (digits.empty()) return -1;
  long value = 0;
  for (char16_t c : digits) {
    int d = c >= u'0' && c <= u'9'   ? c - u'0'
            : c >= u'a' && c <= u'f' ? c - u'a' + 10
            : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                     : 99;
    if (d >= base) return -1;
    value = value * base + d;
    if (value > 0x10FFFF) return -1;
  }
  return value;
}

void AppendCodePoint(char32_t code_point, std::u16string& out) {
  if (code_point > 0xFFFF) {
    code_point -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (code_point >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(code_point));
  }
}

void AppendEntityText(const TElXMLDOMEntityReference& ref, std::u16string& out) {
  long code = ref.CharacterCode();
  if (code >= 0) {
    AppendCodePoint(static_cast<char32_t>(code), out);
    return;
  }
  std::u16string_view name = ref.ValueView();
  if (name == u"amp") return out.push_back(u'&');
  if (name == u"lt") return out.push_back(u'<');
  if (name == u"gt") return out.push_back(u'>');
  if (name == u"apos") return out.push_back(u'\'');
  if (name == u"quot") return out.push_back(u'"');
  if (!ref.IsCharacterReference()) {
    if (TElXMLDOMDocumentType* doctype = ref.OwnerDocument()->DocumentType()) {
      if (const std::u16string* value = doctype->FindInternalEntity(std::u16string(name))) {
        out.append(*value);
        return;
      }
    }
  }
  out.append(u"&").append(ref.NodeName()).append(u";");
}

}  // namespace quelvo
