// The document type declaration with what its internal subset declares:
// entities, notations, internal entity values and attribute defaults.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "xmlsec/dom/xml_dom_node.h"

namespace quelvo {

// Where an external entity is, as its declaration gives it.
struct TElXMLExternalId {
  std::u16string_view publicId, systemId, notation;
};

// An entity declared in the document type (general or parameter). Its
// texts are views into the document type's internal subset, valid while the
// document lives; an internal entity has no external identifier, and the
// node is small, as a document may declare many.
class TElXMLDOMEntity : public TElXMLDOMNode {
 public:
  static bool IsKind(TElXMLNodeType type) { return type == ntEntity; }

  std::u16string_view Name() const { return fName->Qualified(); }
  std::u16string_view PublicID() const { return fExternal ? fExternal->publicId : std::u16string_view(); }
  std::u16string_view SystemID() const { return fExternal ? fExternal->systemId : std::u16string_view(); }
  std::u16string_view NotationName() const { return fExternal ? fExternal->notation : std::u16string_view(); }

 private:
  TElXMLDOMEntity() : TElXMLDOMNode(ntEntity) {}

  const TElXMLName* fName = nullptr;
  const TElXMLExternalId* fExternal = nullptr;  // held by the document type

  friend class TElXMLArena;
  friend class TElXMLDOMNode;
  friend class TElXMLDTDReader;
};

class TElXMLDOMNotation : public TElXMLDOMNode {
 public:
  static bool IsKind(TElXMLNodeType type) { return type == ntNotation; }

  const std::u16string& Name() const { return fName; }
  const std::u16string& PublicID() const { return fPublicID; }
  const std::u16string& SystemID() const { return fSystemID; }

 private:
  TElXMLDOMNotation() : TElXMLDOMNode(ntNotation) {}

  std::u16string fName, fPublicID, fSystemID;

  friend class TElXMLArena;
  friend class TElXMLDOMNode;
  friend class TElXMLDTDReader;
};

// The replacement text of an internal general entity, with what expanding
// it produces (worked out on first use, references to other entities
// included). The texts are views into the internal subset, or, for a value
// whose character references were replaced, into the document type's own
// copy; valid while the document lives. 40 bytes, as a document may declare
// many.
class TElXMLInternalEntity {
 public:
  TElXMLInternalEntity(std::u16string_view name, std::u16string_view value)
      : name_(name.data()), value_(value.data()),
        nameLength_(static_cast<std::uint32_t>(name.size())), valueLength_(static_cast<std::uint32_t>(value.size())) {}

  std::u16string_view Name() const { return {name_, nameLength_}; }
  std::u16string_view Value() const { return {value_, valueLength_}; }

  // Characters of the full expansion (saturating at the largest size_t, as
  // for a recursive entity); `expanded` is false until it is known.
  mutable std::size_t expandedLength = 0;
  // The expansion holds markup ("<"), so it reads as content, not text.
  mutable bool holdsMarkup = false;
  // The expansion refers to an entity that is not an internal one (external
  // or undeclared), which nothing can expand: see OutsideReferenceOf.
  mutable bool refersOutside = false;
  mutable bool expanded = false;

 private:
  const char16_t* name_;
  const char16_t* value_;
  std::uint32_t nameLength_;
  std::uint32_t valueLength_;
};

// An attribute default declared in an attribute-list declaration.
struct TElXMLDefaultAttribute {
  std::u16string element;    // qualified element name
  std::u16string attribute;  // qualified attribute name
  std::u16string value;      // as declared, references not resolved
};

// NodeName is the declared root name.
class TElXMLDOMDocumentType : public TElXMLDOMContainerNode {
 public:
  static bool IsKind(TElXMLNodeType type) { return type == ntDocumentType; }

  const std::u16string& Name() const { return fNodeName; }
  const std::u16string& PublicID() const { return fPublicID; }
  const std::u16string& SystemID() const { return fSystemID; }
  // The text between "[" and "]", empty when there is none.
  const std::u16string& InternalSubset() const { return fInternalSubset; }
  bool HasInternalSubset() const { return fHasInternalSubset; }

  const std::vector<TElXMLDOMEntity*>& Entities() const { return fEntities; }
  const std::vector<TElXMLDOMNotation*>& Notations() const { return fNotations; }
  // Internal general entities in declaration order; the first declaration
  // of a name is the binding one.
  const std::deque<TElXMLInternalEntity>& InternalEntities() const { return fIntEnts; }
  // The replacement text of an internal entity, or none when undeclared.
  std::optional<std::u16string_view> FindInternalEntity(std::u16string_view name) const;
  // The entity itself with its expansion worked out, or null when
  // undeclared; a recursive entity counts as expanding past every limit.
  const TElXMLInternalEntity* ExpandInternalEntity(std::u16string_view name) const;
  // The first entity the expansion of `entity` (expanded) refers to that
  // is not an internal one; empty when none.
  std::u16string_view OutsideReferenceOf(const TElXMLInternalEntity& entity) const;
  const std::vector<TElXMLDefaultAttribute>& DefaultAttributes() const { return fDefAttrs; }
  // The defaults that apply to elements named `element`: the first
  // declaration of each attribute, in declaration order; null when none.
  const std::vector<const TElXMLDefaultAttribute*>* DefaultAttributesFor(std::u16string_view element) const;
  // Characters the defaults for `element` add to it when written, their
  // references expanded (saturating).
  std::size_t DefaultCharactersFor(std::u16string_view element) const;
  // Whether the first declaration of `attribute` for elements named
  // `element` gives it a type other than CDATA (ID, NMTOKENS, an
  // enumeration, ...), whose values are read with spaces collapsed.
  bool IsTokenizedAttribute(std::u16string_view element, std::u16string_view attribute) const;
  bool HasTokenizedAttributes() const { return !fTokenized.empty(); }
  void MarkTokenizedAttribute(std::u16string_view element, std::u16string_view attribute);

 private:
  TElXMLDOMDocumentType() : TElXMLDOMContainerNode(ntDocumentType) {}

  static constexpr std::uint32_t kNoEntity = 0xFFFFFFFF;
  // The position of `name`'s entity in fIntEnts, or kNoEntity.
  std::uint32_t InternalEntityIndex(std::u16string_view name) const;
  // Records the binding declaration of `name`, which has none yet.
  void AddInternalEntity(std::u16string_view name, std::u16string_view value);

  std::u16string fNodeName, fPublicID, fSystemID, fInternalSubset;
  bool fHasInternalSubset = false;
  std::vector<TElXMLDOMEntity*> fEntities;
  std::vector<TElXMLDOMNotation*> fNotations;
  // The binding declaration of each name, once; a deque, so that a long
  // list grows without copies.
  std::deque<TElXMLInternalEntity> fIntEnts;
  // Open-addressed by name: 0 free, else 1 + position in fIntEnts.
  std::vector<std::uint32_t> fIntEntSlots;
  // OutsideReferenceOf the few entities that refer outside.
  mutable std::unordered_map<const TElXMLInternalEntity*, std::u16string_view> fOutsideReferences;
  // Values whose character references were replaced when declared.
  std::deque<std::u16string> fIntEntTexts;
  std::deque<TElXMLExternalId> fExternalIds;
  std::vector<TElXMLDefaultAttribute> fDefAttrs;
  struct ElementDefaults {
    std::vector<const TElXMLDefaultAttribute*> binding;
    mutable std::size_t characters = 0;
    mutable bool counted = false;
  };
  std::unordered_map<std::u16string, ElementDefaults, TElXMLTextHash, TElXMLTextEqual> fDefAttrIndex;
  // Element name, NUL, attribute name, of each tokenized attribute.
  std::unordered_set<std::u16string, TElXMLTextHash, TElXMLTextEqual> fTokenized;

  friend class TElXMLArena;
  friend class TElXMLDOMNode;
  friend class TElXMLDOMLinks;
  friend class TElXMLDTDReader;
  friend class TElXMLParser;
};

}  // namespace quelvo
