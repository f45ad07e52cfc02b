#include "xmlsec/dom/xml_dtd_reader.h"

#include <unordered_set>

#include "platform/unicode.h"
#include "xmlsec/dom/xml_entity_text.h"
#include "xmlsec/dom/xml_name_chars.h"

namespace quelvo {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

}  // namespace

bool TElXMLDTDReader::AtWord(std::u16string_view word) {
  if (s_.substr(i_, word.size()) != word) return false;
  i_ += word.size();
  return true;
}

bool TElXMLDTDReader::SkipBlanks() {
  std::size_t start = i_;
  while (i_ < s_.size() && IsBlank(s_[i_])) ++i_;
  return i_ > start;
}

bool TElXMLDTDReader::ReadName(std::u16string& out) {
  if (i_ >= s_.size() || !TElXMLNameChars::IsNameStart(s_[i_])) return false;
  std::size_t start = i_;
  while (i_ < s_.size() && TElXMLNameChars::IsNameChar(s_[i_])) ++i_;
  out = std::u16string(s_.substr(start, i_ - start));
  return true;
}

bool TElXMLDTDReader::ReadLiteral(std::u16string& out) {
  if (i_ >= s_.size() || (s_[i_] != u'"' && s_[i_] != u'\'')) return false;
  char16_t quote = s_[i_++];
  std::size_t end = s_.find(quote, i_);
  if (end == std::u16string_view::npos) return false;
  out = std::u16string(s_.substr(i_, end - i_));
  i_ = end + 1;
  return true;
}

bool TElXMLDTDReader::SkipPast(std::u16string_view terminator) {
  std::size_t end = s_.find(terminator, i_);
  if (end == std::u16string_view::npos) return false;
  i_ = end + terminator.size();
  return true;
}

bool TElXMLDTDReader::ReadExternalId(std::u16string& publicId, std::u16string& systemId, bool systemOptional) {
  if (AtWord(u"SYSTEM")) return SkipBlanks() && ReadLiteral(systemId);
  if (!AtWord(u"PUBLIC") || !SkipBlanks() || !ReadLiteral(publicId)) return false;
  std::size_t before = i_;
  if (SkipBlanks() && i_ < s_.size() && (s_[i_] == u'"' || s_[i_] == u'\'')) return ReadLiteral(systemId);
  i_ = before;
  return systemOptional;
}

std::u16string TElXMLDTDReader::Expand(std::u16string_view literal) const {
  std::u16string out;
  for (std::size_t i = 0; i < literal.size(); ++i) {
    std::size_t semicolon = literal[i] == u'&' ? literal.find(u';', i) : std::u16string_view::npos;
    if (semicolon == std::u16string_view::npos) {
      out.push_back(literal[i]);
      continue;
    }
    std::u16string_view ref = literal.substr(i + 1, semicolon - i - 1);
    long code = -1;
    if (ref.size() > 1 && ref[0] == u'#') {
      bool hex = ref[1] == u'x';
      std::u16string_view digits = ref.substr(hex ? 2 : 1);
      code = digits.empty() ? -1 : 0;
      for (char16_t c : digits) {
        int d = c >= u'0' && c <= u'9'              ? c - u'0'
                : hex && c >= u'a' && c <= u'f' ? c - u'a' + 10
                : hex && c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                : -1;
        if (d < 0 || code > 0x10FFFF) {
          code = -1;
          break;
        }
        code = code * (hex ? 16 : 10) + d;
      }
      if (code > 0x10FFFF) code = -1;
    }
    const std::u16string* declared = doctype_.FindInternalEntity(ref);
    if (code >= 0) AppendUtf16(out, static_cast<char32_t>(code));
    else if (ref == u"amp") out.push_back(u'&');
    else if (ref == u"lt") out.push_back(u'<');
    else if (ref == u"gt") out.push_back(u'>');
    else if (ref == u"apos") out.push_back(u'\'');
    else if (ref == u"quot") out.push_back(u'"');
    else if (declared) out.append(*declared);
    else out.append(literal.substr(i, semicolon - i + 1));
    i = semicolon;
  }
  return out;
}

bool TElXMLDTDReader::ReadEntity() {
  if (!SkipBlanks()) return false;
  bool parameter = false;
  if (i_ < s_.size() && s_[i_] == u'%') {
    parameter = true;
    ++i_;
    if (!SkipBlanks()) return false;
  }
  std::u16string name;
  if (!ReadName(name) || !SkipBlanks()) return false;
  auto* entity = arena_.New<TElXMLDOMEntity>();
  entity->fName = name;
  if (i_ < s_.size() && (s_[i_] == u'"' || s_[i_] == u'\'')) {
    std::u16string value;
    if (!ReadLiteral(value)) return false;
    // Character references are replaced when the entity is declared; the
    // first declaration of a name binds.
    if (!parameter && !doctype_.FindInternalEntity(name)) {
      std::u16string expanded;
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == u'&' && i + 1 < value.size() && value[i + 1] == u'#') {
          std::size_t semicolon = value.find(u';', i);
          if (semicolon != std::u16string::npos) {
            expanded.append(Expand(std::u16string_view(value).substr(i, semicolon - i + 1)));
            i = semicolon;
            continue;
          }
        }
        expanded.push_back(value[i]);
      }
      doctype_.fIntEntIndex.emplace(name, doctype_.fIntEnts.size());
      doctype_.fIntEnts.push_back({name, std::move(expanded)});
    }
  } else {
    if (!ReadExternalId(entity->fPublicID, entity->fSystemID, false)) return false;
    std::size_t before = i_;
    if (SkipBlanks() && AtWord(u"NDATA")) {
      if (!SkipBlanks() || !ReadName(entity->fNotationName)) return false;
    } else {
      i_ = before;
    }
  }
  if (!parameter) doctype_.fEntities.push_back(entity);
  SkipBlanks();
  return AtWord(u">");
}

bool TElXMLDTDReader::ReadAttributeList() {
  std::u16string element;
  if (!SkipBlanks() || !ReadName(element)) return false;
  for (;;) {
    SkipBlanks();
    if (AtWord(u">")) return true;
    std::u16string attribute;
    if (!ReadName(attribute) || !SkipBlanks()) return false;
    if (i_ < s_.size() && s_[i_] == u'(') {
      if (!SkipPast(u")")) return false;
    } else {
      std::u16string type;
      if (!ReadName(type)) return false;
      if (type == u"NOTATION") {
        SkipBlanks();
        if (!AtWord(u"(") || !SkipPast(u")")) return false;
      }
    }
    if (!SkipBlanks()) return false;
    if (AtWord(u"#REQUIRED") || AtWord(u"#IMPLIED")) continue;
    if (AtWord(u"#FIXED") && !SkipBlanks()) return false;
    std::u16string value;
    if (!ReadLiteral(value)) return false;
    doctype_.fDefAttrs.push_back({element, attribute, Expand(value)});
  }
}

bool TElXMLDTDReader::ReadNotation() {
  std::u16string name;
  if (!SkipBlanks() || !ReadName(name) || !SkipBlanks()) return false;
  auto* notation = arena_.New<TElXMLDOMNotation>();
  notation->fName = name;
  if (!ReadExternalId(notation->fPublicID, notation->fSystemID, true)) return false;
  doctype_.fNotations.push_back(notation);
  SkipBlanks();
  return AtWord(u">");
}

bool TElXMLDTDReader::SkipElement() {
  // Content models hold no literals, so the first ">" ends the declaration.
  return SkipBlanks() && SkipPast(u">");
}

bool TElXMLDTDReader::Read(std::u16string_view subset) {
  s_ = subset;
  i_ = 0;
  for (;;) {
    SkipBlanks();
    if (i_ >= s_.size()) {
      IndexDefaults();
      return true;
    }
    bool ok = AtWord(u"<!ENTITY")     ? ReadEntity()
              : AtWord(u"<!ATTLIST")  ? ReadAttributeList()
              : AtWord(u"<!ELEMENT")  ? SkipElement()
              : AtWord(u"<!NOTATION") ? ReadNotation()
              : AtWord(u"<!--")       ? SkipPast(u"-->")
              : AtWord(u"<?")         ? SkipPast(u"?>")
              : AtWord(u"%")          ? SkipPast(u";")
                                      : false;
    if (!ok) return false;
  }
}

// Defaults by element name, the first declaration of each attribute only,
// so writing an element looks at its own defaults and nothing else.
void TElXMLDTDReader::IndexDefaults() {
  std::unordered_set<std::u16string> seen;
  for (const TElXMLDefaultAttribute& def : doctype_.fDefAttrs) {
    if (!seen.insert(def.element + u'\0' + def.attribute).second) continue;
    doctype_.fDefAttrIndex[def.element].binding.push_back(&def);
  }
}

}  // namespace quelvo
