#include "xmlsec/verify/id_index.h"

#include "xmlsec/dom/xml_attribute_values.h"
#include "xmlsec/dom/xml_dom_tree.h"
#include "xmlsec/soap/wsu_id.h"

namespace quelvo {
namespace {

// xml:id is an ID whatever the document type says, so its value is read
// with its spaces collapsed (CollapseSpaces).
bool IsXmlId(const TElXMLDOMAttr& attr) {
  return attr.LocalName() == u"id" && attr.NamespaceURI() == kXmlNamespaceURI;
}

}  // namespace

const TElXMLIdIndex::Entry* TElXMLIdIndex::Lookup(std::u16string_view id) const {
  if (!built_) {
    built_ = true;
    TElXMLDOMDocument* document = &document_;
    TElXMLDOMTree::Walk(
      document,
      [&](TElXMLDOMNode* node) {
        auto* element = node->As<TElXMLDOMElement>();
        if (!element) return node == document;
        for (TElXMLDOMAttr* attr = element->FirstAttribute(); attr;
             attr = static_cast<TElXMLDOMAttr*>(attr->NextSibling())) {
          bool xmlId = IsXmlId(*attr);
          if (!xmlId && !IsIdAttribute(*attr)) continue;
          auto [it, added] = ids_.try_emplace(xmlId ? CollapseSpaces(attr->Value()) : attr->Value(), Entry{element, false});
          // One element may carry the same value twice (Id and xml:id).
          if (!added && it->second.element != element) it->second.ambiguous = true;
        }
        return true;
      },
      [](TElXMLDOMNode*) {});
  }
  auto it = ids_.find(std::u16string(id));
  return it == ids_.end() ? nullptr : &it->second;
}

TElXMLDOMElement* TElXMLIdIndex::Find(std::u16string_view id) const {
  const Entry* entry = Lookup(id);
  return entry && !entry->ambiguous ? entry->element : nullptr;
}

bool TElXMLIdIndex::IsAmbiguous(std::u16string_view id) const {
  const Entry* entry = Lookup(id);
  return entry && entry->ambiguous;
}

}  // namespace quelvo
