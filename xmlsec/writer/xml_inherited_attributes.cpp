/*
 * Gathers the xml: attributes that the top element of a subset takes from the elements above it.
 * It walks up from `reference`, reading each element's own attributes and then the document type's
 * defaults that element lacks, and keeps the nearest value of each name. Copies chooses the names
 * for each method. In Canonical XML 1.1 the xml:base values are collected instead and joined into
 * one value that replaces the element's own.
 */
#include "xmlsec/writer/xml_inherited_attributes.h"

#include <algorithm>
#include <optional>

#include "xmlsec/dom/xml_entity_text.h"
#include "xmlsec/writer/xml_base_uri.h"
#include "xmlsec/writer/xml_node_writer.h"

namespace quelvo {
namespace {

const std::u16string kXmlBase = u"xml:base";

bool IsVersion11(TElXMLCanonicalizationMethod method) {
  return method == xcmCanon_v1_1 || method == xcmCanonComment_v1_1;
}

// Whether `method` carries the xml: attribute `name` over by copying it.
bool Copies(TElXMLCanonicalizationMethod method, std::u16string_view name) {
  // Exclusive methods carry nothing over, and no name without the "xml:" prefix is ever carried.
  if (name.substr(0, 4) != u"xml:" || IsExclusiveMethod(method)) return false;
  if (IsVersion11(method)) return name == u"xml:lang" || name == u"xml:space";
  return true;
}

// Calls `visit(name, value)` for each attribute `element` has, given or by
// default, in that order.
template <class Visit>
void ForEachAttribute(const TElXMLDOMElement& element, const TElXMLDOMDocumentType* doctype, Visit visit) {
  for (const TElXMLDOMAttr* attr = element.FirstAttribute(); attr;
       attr = static_cast<const TElXMLDOMAttr*>(attr->NextSibling()))
    visit(attr->Name().Qualified(), [attr] { return attr->NodeValue(); });
  const auto* defaults = doctype ? doctype->DefaultAttributesFor(element.TagName()) : nullptr;
  if (!defaults) return;
  for (const TElXMLDefaultAttribute* def : *defaults) {
    if (element.GetAttributeNode(def->attribute)) continue;
    visit(def->attribute, [def, doctype] {
      std::u16string value;
      AppendResolvedText(def->value, doctype, true, value);
      return value;
    });
  }
}

}  // namespace

std::vector<TElXMLInheritedAttribute> InheritedXmlAttributes(const TElXMLDOMElement& top,
                                                             const TElXMLDOMNode* reference,
                                                             TElXMLCanonicalizationMethod method) {
  std::vector<TElXMLInheritedAttribute> inherited;
  if (IsExclusiveMethod(method)) return inherited;
  const TElXMLDOMDocument* document = top.OwnerDocument();
  const TElXMLDOMDocumentType* doctype = document ? document->DocumentType() : nullptr;
  std::vector<std::u16string> bases;  // xml:base of the ancestors, nearest first
  // The walk stops at the first node that is not an element, such as the document.
  for (const TElXMLDOMNode* up = reference; up && up->NodeType() == ntElement; up = up->ParentNode()) {
    ForEachAttribute(*static_cast<const TElXMLDOMElement*>(up), doctype, [&](std::u16string_view name, auto value) {
      if (IsVersion11(method) && name == kXmlBase) {
        bases.push_back(value());
      } else if (Copies(method, name) && std::none_of(inherited.begin(), inherited.end(),
                                                      [&name](const auto& x) { return x.name == name; })) {
        inherited.push_back({std::u16string(name), value(), false});
      }
    });
  }
  if (bases.empty()) return inherited;
  // Canonical XML 1.1: the farthest value first, each nearer one resolved
  // against what the ones above it give, the element's own last.
  std::u16string joined = bases.back();
  for (auto nearer = bases.rbegin() + 1; nearer != bases.rend(); ++nearer) joined = JoinUriReferences(joined, *nearer);
  std::optional<std::u16string> own;
  ForEachAttribute(top, doctype, [&](std::u16string_view name, auto value) {
    // The element's own xml:base, given or by default, is looked for only when some ancestor has
    // one.
    if (name == kXmlBase && !own) own = value();
  });
  if (own) joined = JoinUriReferences(joined, *own);
  // An empty join adds nothing; a non-empty one replaces the element's own value.
  if (!joined.empty()) inherited.push_back({kXmlBase, std::move(joined), true});
  return inherited;
}

}  // namespace quelvo
