// The elements of a document by their id: the value of an attribute Id, ID
// or id in no namespace, or in the WS-Security utility or extension
// namespace (wsu:Id), or of xml:id (its spaces collapsed, as an ID's are).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "xmlsec/dom/xml_dom.h"
#include "xmlsec/soap/soap_namespaces.h"

namespace quelvo {

class TElXMLIdIndex {
 public:
  // The document is indexed on the first look-up, once.
  explicit TElXMLIdIndex(TElXMLDOMDocument& document) : document_(document) {}

  // The one element with this id; null when there is none or more than one
  // (a second element with the same id is how a signed element is swapped
  // for a forged one, so neither is taken).
  TElXMLDOMElement* Find(std::u16string_view id) const;
  // True when more than one element carries this id.
  bool IsAmbiguous(std::u16string_view id) const;

 private:
  struct Entry {
    TElXMLDOMElement* element;
    bool ambiguous;
  };
  const Entry* Lookup(std::u16string_view id) const;

  TElXMLDOMDocument& document_;
  mutable bool built_ = false;
  mutable std::unordered_map<std::u16string, Entry> ids_;
};

}  // namespace quelvo
