/*
 * Scans an internal subset held as one UTF-16 view with a single cursor `i_`, handing each
 * declaration, chosen by its opening keyword, to a reader that advances the cursor and returns
 * false at the first malformed construct. Entities, notations and attribute defaults are recorded
 * in the document type, with names and literals kept as views into the subset and nodes allocated
 * from the arena. Entity values and defaults go through the shared resolver one level deep, so an
 * entity declared earlier is visible to the defaults that follow it. Defaults are indexed by
 * element only after the whole subset has been read.
 */
#include "xmlsec/dom/xml_dtd_reader.h"

#include "xmlsec/dom/xml_attribute_values.h"

#include <unordered_set>

#include "platform/ascii.h"
#include "platform/unicode.h"
#include "xmlsec/dom/xml_entity_text.h"
#include "xmlsec/dom/xml_name_chars.h"

namespace quelvo {

// Consumes `word` only on an exact match; substr clamps at the end, so a word longer than what is
// left just fails without moving the cursor.
bool TElXMLDTDReader::AtWord(std::u16string_view word) {
  if (s_.substr(i_, word.size()) != word) return false;
  i_ += word.size();
  return true;
}

bool TElXMLDTDReader::SkipBlanks() {
  std::size_t start = i_;
  while (i_ < s_.size() && IsXmlBlank(s_[i_])) ++i_;
  return i_ > start;
}

bool TElXMLDTDReader::ReadName(std::u16string_view& out) {
  // Fails without moving when at the end or not on a name-start character, so callers can probe
  // for an optional name.
  if (i_ >= s_.size() || !TElXMLNameChars::IsNameStart(s_[i_])) return false;
  std::size_t start = i_;
  while (i_ < s_.size() && TElXMLNameChars::IsNameChar(s_[i_])) ++i_;
  out = s_.substr(start, i_ - start);
  return true;
}

bool TElXMLDTDReader::ReadLiteral(std::u16string_view& out) {
  // Either quote opens a literal and only the same kind closes it, so "it's" reads inside double
  // quotes.
  if (i_ >= s_.size() || (s_[i_] != u'"' && s_[i_] != u'\'')) return false;
  char16_t quote = s_[i_++];
  std::size_t end = s_.find(quote, i_);
  if (end == std::u16string_view::npos) return false;
  out = s_.substr(i_, end - i_);
  i_ = end + 1;
  return true;
}

// Lands just past the first occurrence, e.g. "-->" found at 10 leaves i_ at 13; without one the
// cursor stays where it was.
bool TElXMLDTDReader::SkipPast(std::u16string_view terminator) {
  std::size_t end = s_.find(terminator, i_);
  if (end == std::u16string_view::npos) return false;
  i_ = end + terminator.size();
  return true;
}

bool TElXMLDTDReader::ReadExternalId(std::u16string_view& publicId, std::u16string_view& systemId,
                                     bool systemOptional) {
  if (AtWord(u"SYSTEM")) return SkipBlanks() && ReadLiteral(systemId);
  if (!AtWord(u"PUBLIC") || !SkipBlanks() || !ReadLiteral(publicId)) return false;
  // A system literal is taken only when blanks and a quote follow; otherwise the cursor goes back
  // before the blanks so the caller still sees them, and the absent literal is accepted only where
  // `systemOptional` allows, as for notations.
  std::size_t before = i_;
  if (SkipBlanks() && i_ < s_.size() && (s_[i_] == u'"' || s_[i_] == u'\'')) return ReadLiteral(systemId);
  i_ = before;
  return systemOptional;
}

// One level: an entity's replacement text is taken as declared.
std::u16string TElXMLDTDReader::Expand(std::u16string_view literal) const {
  std::u16string out;
  // `false` keeps an entity's replacement text from being resolved in turn, so the depth and
  // length limits never apply here.
  AppendResolvedText(literal, &doctype_, false, out);
  return out;
}

bool TElXMLDTDReader::ReadEntity() {
  // A blank must separate the keyword from what follows.
  if (!SkipBlanks()) return false;
  bool parameter = false;
  if (i_ < s_.size() && s_[i_] == u'%') {
    parameter = true;
    ++i_;
    if (!SkipBlanks()) return false;
  }
  std::u16string_view name;
  if (!ReadName(name) || !SkipBlanks()) return false;
  auto* entity = arena_.New<TElXMLDOMEntity>();
  entity->fName = arena_.Name(u"", name);
  if (i_ < s_.size() && (s_[i_] == u'"' || s_[i_] == u'\'')) {
    std::u16string_view value;
    if (!ReadLiteral(value)) return false;
    // Character references are replaced when the entity is declared; the
    // first declaration of a name binds. A value without any is its literal
    // as the subset holds it.
    if (!parameter && !doctype_.FindInternalEntity(name)) {
      // The expanded string is stored in the document type and the value becomes a view of that
      // stored copy.
      if (value.find(u"&#") != std::u16string_view::npos) value = doctype_.fIntEntTexts.emplace_back(ReplaceCharacterReferences(value));
      doctype_.AddInternalEntity(name, value);
    }
  } else {
    // The entity points at an external identifier owned by the document type, which ReadExternalId
    // fills in place.
    TElXMLExternalId& external = doctype_.fExternalIds.emplace_back();
    entity->fExternal = &external;
    if (!ReadExternalId(external.publicId, external.systemId, false)) return false;
    // NDATA is optional: when the blanks are not followed by it, the cursor returns before them so
    // the closing step can skip them.
    std::size_t before = i_;
    if (SkipBlanks() && AtWord(u"NDATA")) {
      if (!SkipBlanks() || !ReadName(external.notation)) return false;
    } else {
      i_ = before;
    }
  }
  if (!parameter) doctype_.fEntities.push_back(entity);
  SkipBlanks();
  // Blanks may precede the ">" that must close the declaration.
  return AtWord(u">");
}

std::u16string TElXMLDTDReader::ReplaceCharacterReferences(std::u16string_view value) const {
  std::u16string expanded;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // Only "&#" starts a reference here and the slice through the next ";" goes to Expand, e.g.
    // "a&#65;b" gives "aAb"; an "&#" with no ";" after it is copied as written.
    if (value[i] == u'&' && i + 1 < value.size() && value[i + 1] == u'#') {
      std::size_t semicolon = value.find(u';', i);
      if (semicolon != std::u16string_view::npos) {
        expanded.append(Expand(value.substr(i, semicolon - i + 1)));
        i = semicolon;
        continue;
      }
    }
    expanded.push_back(value[i]);
  }
  return expanded;
}

bool TElXMLDTDReader::ReadAttributeList() {
  std::u16string_view element;
  if (!SkipBlanks() || !ReadName(element)) return false;
  for (;;) {
    SkipBlanks();
    if (AtWord(u">")) return true;
    std::u16string_view attribute;
    if (!ReadName(attribute) || !SkipBlanks()) return false;
    bool tokenized = true;  // an enumeration, or any type but CDATA
    if (i_ < s_.size() && s_[i_] == u'(') {
      // An enumerated type is skipped to its ")" and stays tokenized.
      if (!SkipPast(u")")) return false;
    } else {
      std::u16string_view type;
      if (!ReadName(type)) return false;
      tokenized = type != u"CDATA";
      if (type == u"NOTATION") {
        SkipBlanks();
        if (!AtWord(u"(") || !SkipPast(u")")) return false;
      }
    }
    // The first declaration of an attribute binds.
    bool first = declared_.insert(std::u16string(element).append(1, u'\0').append(attribute)).second;
    if (first && tokenized) doctype_.MarkTokenizedAttribute(element, attribute);
    // Read back so a later declaration of the same attribute normalises its default by the type of
    // the first one.
    tokenized = doctype_.IsTokenizedAttribute(element, attribute);
    if (!SkipBlanks()) return false;
    // These carry no default value, so the loop moves on to the next attribute.
    if (AtWord(u"#REQUIRED") || AtWord(u"#IMPLIED")) continue;
    // #FIXED needs a blank before its literal; otherwise the cursor is already on the literal.
    if (AtWord(u"#FIXED") && !SkipBlanks()) return false;
    std::u16string_view value;
    if (!ReadLiteral(value)) return false;
    // A default is normalised as a value written in a start tag would be.
    std::u16string normalised = Expand(WhitespaceAsSpaces(value));
    if (tokenized) normalised = CollapseSpaces(normalised);
    // Every default is kept, later duplicates too; IndexDefaults picks the first of each.
    doctype_.fDefAttrs.push_back({std::u16string(element), std::u16string(attribute), std::move(normalised)});
  }
}

bool TElXMLDTDReader::ReadNotation() {
  std::u16string_view name, publicId, systemId;
  if (!SkipBlanks() || !ReadName(name) || !SkipBlanks()) return false;
  auto* notation = arena_.New<TElXMLDOMNotation>();
  notation->fName = name;
  if (!ReadExternalId(publicId, systemId, true)) return false;
  notation->fPublicID = publicId;
  notation->fSystemID = systemId;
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
    // Running out of text between declarations is the only success, and only then are defaults
    // indexed.
    if (i_ >= s_.size()) {
      IndexDefaults();
      return true;
    }
    // A "%" parameter entity reference is skipped to its ";" without being expanded; any other
    // text fails the read.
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
    // The same NUL-joined key as in ReadAttributeList decides which declaration came first.
    if (!seen.insert(def.element + u'\0' + def.attribute).second) continue;
    doctype_.fDefAttrIndex[def.element].binding.push_back(&def);
  }
}

}  // namespace quelvo
