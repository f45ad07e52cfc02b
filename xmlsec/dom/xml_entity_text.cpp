/*
 * Answers what references stand for. The document type keeps its internal entities in an array
 * with an open-addressing table of 1-based indexes over it, and works out once per entity, caching
 * it on the entity, the length of its full expansion, whether it holds markup and the first
 * reference it leaves unresolved. Defaults of an element are counted from those lengths, with the
 * count cached too. The resolver appends text with character, predefined and internal references
 * replaced, optionally recursing into replacement text under a depth and a length limit, and a
 * reference node's text is found the same way.
 */
#include "xmlsec/dom/xml_entity_text.h"

#include <limits>
#include <unordered_set>
#include <vector>

#include "platform/unicode.h"
#include "xmlsec/dom/internal/open_addressing.h"
#include "xmlsec/dom/xml_dom_document.h"
#include "xmlsec/xml_errors.h"

namespace quelvo {
namespace {

// The saturation value, which also stands for the length of a recursive entity's expansion.
constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

// Clamps instead of wrapping: with a = kUnbounded - 2 and b = 5, a > kUnbounded - 5 holds and the
// result is kUnbounded.
std::size_t SaturatingAdd(std::size_t a, std::size_t b) { return a > kUnbounded - b ? kUnbounded : a + b; }

bool IsPredefinedEntity(std::u16string_view name) {
  return name == u"amp" || name == u"lt" || name == u"gt" || name == u"apos" || name == u"quot";
}

// What stands between "&" and ";" is a name, so the two made a reference.
bool IsReferenceName(std::u16string_view text) {
  // "&;" has an empty name and so is no reference.
  if (text.empty()) return false;
  for (char16_t c : text)
    if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'&' || c == u'<' || c == u'"' || c == u'\'')
      return false;
  return true;
}

}  // namespace

namespace {

// Many declarations are kept: the record stays small.
static_assert(sizeof(TElXMLInternalEntity) <= 40);

std::size_t EntityNameHash(std::u16string_view name) { return std::hash<std::u16string_view>()(name); }
// Slots hold an entity's index plus one, so 0 marks a free slot.
bool IsFreeSlot(std::uint32_t slot) { return slot == 0; }

}  // namespace

std::uint32_t TElXMLDOMDocumentType::InternalEntityIndex(std::u16string_view name) const {
  if (fIntEntSlots.empty()) return kNoEntity;
  const std::uint32_t slot =
      fIntEntSlots[open_addressing::Probe(fIntEntSlots, EntityNameHash(name), IsFreeSlot,
                                          [&](std::uint32_t kept) { return fIntEnts[kept - 1].Name() == name; })];
  // The probe ends on the matching slot or on a free one; a value of 0 means not found, otherwise
  // it is 1-based, e.g. 3 names fIntEnts[2].
  return slot == 0 ? kNoEntity : slot - 1;
}

void TElXMLDOMDocumentType::AddInternalEntity(std::u16string_view name, std::u16string_view value) {
  // Growing rehashes each kept slot from its entity's name before the new index is placed.
  if (open_addressing::MustGrow(fIntEntSlots, fIntEnts.size()))
    open_addressing::Grow(fIntEntSlots, 16, IsFreeSlot,
                          [this](std::uint32_t kept) { return EntityNameHash(fIntEnts[kept - 1].Name()); });
  fIntEnts.emplace_back(name, value);
  // The new size is the 1-based index of the entry just appended; no duplicate check happens here,
  // so callers look the name up first, as the reader does.
  fIntEntSlots[open_addressing::FirstFree(fIntEntSlots, EntityNameHash(name), IsFreeSlot)] =
      static_cast<std::uint32_t>(fIntEnts.size());
}

std::optional<std::u16string_view> TElXMLDOMDocumentType::FindInternalEntity(std::u16string_view name) const {
  const std::uint32_t index = InternalEntityIndex(name);
  if (index == kNoEntity) return std::nullopt;
  return fIntEnts[index].Value();
}

std::u16string_view TElXMLDOMDocumentType::OutsideReferenceOf(const TElXMLInternalEntity& entity) const {
  // Only entities flagged refersOutside have a map entry, so at() is reached only for them.
  return entity.refersOutside ? fOutsideReferences.at(&entity) : std::u16string_view();
}

// Works out the expansion of the entity and of every entity it refers to,
// once each, with an explicit stack: a long chain of declarations must not
// reach the call stack.
const TElXMLInternalEntity* TElXMLDOMDocumentType::ExpandInternalEntity(std::u16string_view name) const {
  const std::uint32_t found = InternalEntityIndex(name);
  if (found == kNoEntity) return nullptr;
  const TElXMLInternalEntity& entity = fIntEnts[found];
  // An entity worked out before, here or by an earlier call, returns at once.
  if (entity.expanded) return &entity;

  // One frame per entity being worked out: where its scan stands, the length so far, whether a "<"
  // was seen and the first unresolved reference.
  struct Step {
    std::size_t entity;
    std::size_t pos = 0;
    std::size_t length = 0;
    bool markup = false;
    std::u16string_view outside{};
  };
  std::vector<Step> stack{{found}};
  // Holds the entities on the stack; meeting one of them again means a cycle.
  std::unordered_set<std::size_t> open{found};
  while (!stack.empty()) {
    Step& step = stack.back();
    const std::u16string_view value = fIntEnts[step.entity].Value();
    bool descend = false;
    while (step.pos < value.size()) {
      char16_t c = value[step.pos];
      // An "&" with no ";" after it counts as one plain character.
      std::size_t semicolon = c == u'&' ? value.find(u';', step.pos + 1) : std::u16string_view::npos;
      if (semicolon == std::u16string_view::npos) {
        step.markup = step.markup || c == u'<';
        step.length = SaturatingAdd(step.length, 1);
        ++step.pos;
        continue;
      }
      std::u16string_view ref = value.substr(step.pos + 1, semicolon - step.pos - 1);
      // Character, predefined and empty references are not looked up as entities.
      const std::uint32_t target =
          ref.empty() || ref[0] == u'#' || IsPredefinedEntity(ref) ? kNoEntity : InternalEntityIndex(ref);
      if (target == kNoEntity) {
        // A character or predefined reference gives one character; the "&"
        // of anything else stays as written, and so does what follows it.
        step.length = SaturatingAdd(step.length, 1);
        bool known = !ref.empty() && (ref[0] == u'#' || IsPredefinedEntity(ref));
        if (!known) {
          // Only the first unresolved reference that looks like a name is kept; scanning resumes
          // after the "&", so the characters of the name and ";" count one each.
          if (step.outside.empty() && IsReferenceName(ref)) step.outside = ref;
          ++step.pos;
          continue;
        }
      } else if (const TElXMLInternalEntity& inner = fIntEnts[target]; inner.expanded) {
        // An entity already done adds its length and passes on its markup flag and, if none is
        // kept yet, its unresolved reference.
        step.length = SaturatingAdd(step.length, inner.expandedLength);
        step.markup = step.markup || inner.holdsMarkup;
        if (step.outside.empty()) step.outside = OutsideReferenceOf(inner);
      } else if (open.count(target)) {
        // A recursive entity never ends: everything open expands without bound.
        for (const Step& s : stack) {
          fIntEnts[s.entity].expandedLength = kUnbounded;
          fIntEnts[s.entity].expanded = true;
        }
        // The requested entity lies at the bottom of the stack, so it too is now unbounded.
        return &entity;
      } else {
        // Worked out first; the reference is looked at again afterwards.
        open.insert(target);
        // The push may move the vector, so `step` is not touched again; the outer loop re-reads
        // stack.back().
        stack.push_back({target});
        descend = true;
        break;
      }
      // Example: value "a&b;c" with b = "xy" not yet done: "a" gives 1, b is pushed and worked out
      // as 2, then this frame meets "&b;" again, adds 2, then "c", ending at 4.
      step.pos = semicolon + 1;
    }
    if (descend) continue;
    const TElXMLInternalEntity& done = fIntEnts[step.entity];
    // Results are written on the entity from this const method and reused by later calls.
    done.expandedLength = step.length;
    done.holdsMarkup = step.markup;
    if (!step.outside.empty()) {
      fOutsideReferences[&done] = step.outside;
      done.refersOutside = true;
    }
    done.expanded = true;
    open.erase(step.entity);
    stack.pop_back();
  }
  return &entity;
}

bool TElXMLDOMEntityReference::IsCharacterReference() const {
  // A name starting with "#" marks a character reference.
  return !fName->Qualified().empty() && fName->Qualified()[0] == u'#';
}

long TElXMLDOMEntityReference::CharacterCode() const {
  if (!IsCharacterReference()) return -1;
  std::string_view digits = fNodeValue.Utf8();
  int base = 10;
  if (!digits.empty() && digits[0] == '$') {
    base = 16;
    digits.remove_prefix(1);
  }
  if (digits.empty()) return -1;
  long value = 0;
  for (const char c : digits) {
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : 99;
    // Letters map to 10 to 15 and other characters to 99, so a letter fails in base 10 and a
    // non-hex character fails in either base.
    if (d >= base) return -1;
    value = value * base + d;
    // Checked after every digit, so the value stays far below what a long can hold.
    if (value > 0x10FFFF) return -1;
  }
  return value;
}

const std::vector<const TElXMLDefaultAttribute*>* TElXMLDOMDocumentType::DefaultAttributesFor(
    std::u16string_view element) const {
  auto it = fDefAttrIndex.find(element);
  // Null when no default is declared for the element.
  return it == fDefAttrIndex.end() ? nullptr : &it->second.binding;
}

std::size_t TElXMLDOMDocumentType::DefaultCharactersFor(std::u16string_view element) const {
  auto it = fDefAttrIndex.find(element);
  if (it == fDefAttrIndex.end()) return 0;
  const ElementDefaults& defaults = it->second;
  if (defaults.counted) return defaults.characters;
  std::size_t total = 0;
  for (const TElXMLDefaultAttribute* def : defaults.binding) {
    std::u16string_view value = def->value;
    for (std::size_t i = 0; i < value.size(); ++i) {
      // A reference naming an internal entity counts its full expansion; every other character,
      // the "&" of a character or unknown reference included, counts one, e.g. "&e;x" with e
      // expanding to 3 gives 4 and "&#65;" gives 5.
      std::size_t semicolon = value[i] == u'&' ? value.find(u';', i + 1) : std::u16string_view::npos;
      const TElXMLInternalEntity* entity =
          semicolon == std::u16string_view::npos ? nullptr
                                                 : ExpandInternalEntity(value.substr(i + 1, semicolon - i - 1));
      if (entity) {
        total = SaturatingAdd(total, entity->expandedLength);
        i = semicolon;
      } else {
        total = SaturatingAdd(total, 1);
      }
    }
  }
  // Cached from a const method; a recursive entity makes the total kUnbounded.
  defaults.characters = total;
  defaults.counted = true;
  return total;
}

char16_t PredefinedEntityCharacter(std::u16string_view name) {
  if (name == u"amp") return u'&';
  if (name == u"lt") return u'<';
  if (name == u"gt") return u'>';
  if (name == u"quot") return u'"';
  if (name == u"apos") return u'\'';
  // 0 means the name is not predefined.
  return 0;
}

long CharacterReferenceCode(std::u16string_view reference) {
  if (reference.size() < 2 || reference[0] != u'#') return -1;
  // Only a lowercase "x" selects hex: "#xE9" reads E as 14 and 9 as 9, giving 14 * 16 + 9 = 233,
  // while "#XE9" fails on "X".
  bool hex = reference[1] == u'x';
  std::size_t i = hex ? 2 : 1;
  // "#x" with no digits is no reference.
  if (i >= reference.size()) return -1;
  long code = 0;
  for (; i < reference.size(); ++i) {
    char16_t c = reference[i];
    int digit = c >= u'0' && c <= u'9'          ? c - u'0'
                : hex && c >= u'a' && c <= u'f' ? c - u'a' + 10
                : hex && c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                : -1;
    if (digit < 0) return -1;
    code = code * (hex ? 16 : 10) + digit;
    // Checked after every digit, so the code cannot overflow.
    if (code > 0x10FFFF) return -1;
  }
  return code;
}

namespace {

constexpr std::size_t kMaxEntityExpansion = std::size_t{1} << 22;
constexpr int kMaxEntityDepth = 16;

// The surrogate range is excluded, so "&#xD800;" is not turned into a character and falls through
// to the later checks.
bool IsScalarValue(long code) { return code >= 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF); }

void Resolve(std::u16string_view text, const TElXMLDOMDocumentType* doctype, bool nested, int depth,
             std::u16string& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t ch = text[i];
    std::size_t end = ch == u'&' ? text.find(u';', i + 1) : std::u16string_view::npos;
    if (end == std::u16string_view::npos) {
      out.push_back(ch);
      continue;
    }
    std::u16string_view name = text.substr(i + 1, end - i - 1);
    long code = CharacterReferenceCode(name);
    // At the depth limit no entity is looked up and the reference stays as written; without
    // `nested` the depth never grows.
    const std::optional<std::u16string_view> replacement = doctype && (!nested || depth < kMaxEntityDepth)
                                                              ? doctype->FindInternalEntity(name)
                                                              : std::nullopt;
    if (IsScalarValue(code)) {
      AppendUtf16(out, static_cast<char32_t>(code));
    } else if (char16_t predefined = PredefinedEntityCharacter(name)) {
      out.push_back(predefined);
    } else if (replacement && nested) {
      // Depth, not cycle detection, bounds this: an entity that refers to itself stops at the
      // depth limit or at the length check.
      Resolve(*replacement, doctype, nested, depth + 1, out);
    } else if (replacement) {
      out.append(*replacement);
    } else {
      // Copies from "&" through ";" unchanged.
      out.append(text.substr(i, end - i + 1));
    }
    // Checked after each reference, against out's whole size, including what it held on entry.
    if (nested && out.size() > kMaxEntityExpansion) throw EElXMLError("Entity expansion exceeds the limit");
    i = end;
  }
}

}  // namespace

void AppendResolvedText(std::u16string_view text, const TElXMLDOMDocumentType* doctype, bool nested,
                        std::u16string& out) {
  Resolve(text, doctype, nested, 0, out);
}

void AppendEntityText(const TElXMLDOMEntityReference& ref, std::u16string& out) {
  // A character reference with usable digits is appended as its code point; otherwise
  // CharacterCode gives -1 and the stored value is taken as the name.
  long code = ref.CharacterCode();
  if (code >= 0) {
    AppendUtf16(out, static_cast<char32_t>(code));
    return;
  }
  const std::u16string name = ref.StoredValue().Str();
  if (char16_t predefined = PredefinedEntityCharacter(name)) return out.push_back(predefined);
  // A "#" name whose digits failed is never looked up as an entity and ends in its written form.
  if (!ref.IsCharacterReference()) {
    if (TElXMLDOMDocumentType* doctype = ref.OwnerDocument()->DocumentType()) {
      if (const std::optional<std::u16string_view> value = doctype->FindInternalEntity(name)) {
        // One level only: the declared text is appended as it stands.
        out.append(*value);
        return;
      }
    }
  }
  out.append(u"&").append(ref.NodeName()).append(u";");
}

}  // namespace quelvo
