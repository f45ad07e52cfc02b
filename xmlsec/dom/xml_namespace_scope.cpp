#include "xmlsec/dom/xml_namespace_scope.h"

#include "xmlsec/dom/xml_dom_document.h"
#include "xmlsec/dom/xml_dom_element.h"

namespace quelvo {

void TElXMLNamespaceScope::CloseFrame() {
  const Frame frame = frames_.back();
  frames_.pop_back();
  bindings_.PopTo(frame.bindings);
  while (copies_.size() > frame.copies) copies_.pop_back();
}

void TElXMLNamespaceScope::Bind(std::u16string_view prefix, std::u16string_view uri, std::int32_t order) {
  bindings_.Bind(prefix, {uri, Depth(), order});
}

void TElXMLNamespaceScope::BindCopy(std::u16string_view prefix, std::u16string uri, std::int32_t order) {
  Bind(prefix, copies_.emplace_back(std::move(uri)), order);
}

std::u16string_view TElXMLNamespaceScope::BindDeclaration(const TElXMLDOMAttr* declaration, std::int32_t order) {
  const std::u16string_view prefix = declaration->Name().Local();
  // The document keeps each namespace it read once: the value is bound as
  // the document keeps it, not copied for every element that declares it.
  // A value set by program since may not be there; it is copied rather than
  // added, since writers leave the document as it is.
  const std::u16string value = declaration->NodeValue();
  if (value.empty()) {
    Bind(prefix, std::u16string_view(), order);
    return {};
  }
  if (const TElXMLDOMDocument* document = declaration->OwnerDocument()) {
    if (const std::u16string* interned = document->Arena().FindUri(value)) {
      Bind(prefix, *interned, order);
      return *interned;
    }
  }
  BindCopy(prefix, value, order);
  return copies_.back();
}

const TElXMLNamespaceScope::Binding* TElXMLNamespaceScope::Outer(std::u16string_view prefix) const {
  for (std::int32_t b = bindings_.Top(prefix); b != bindings_.kNone; b = bindings_.At(b).shadowed)
    if (bindings_.At(b).value.depth < Depth()) return &bindings_.At(b).value;
  return nullptr;
}

std::u16string_view TElXMLNamespaceScope::Bound(std::u16string_view prefix) const {
  if (const Binding* binding = Nearest(prefix)) return binding->uri;
  return prefix == u"xml" ? std::u16string_view(kXmlNamespaceURI) : std::u16string_view();
}

// Bindings are made frame after frame, so the nearest come last: the scan
// stops at the first frame above the nearest one that binds `uri`.
const std::u16string_view* TElXMLNamespaceScope::PrefixFor(std::u16string_view uri) const {
  const Binding* best = nullptr;
  const std::u16string_view* bestPrefix = nullptr;
  for (std::size_t i = bindings_.Size(); i > 0; --i) {
    const auto& entry = bindings_.At(i - 1);
    if (best && entry.value.depth < best->depth) break;
    const std::u16string_view& prefix = bindings_.PrefixText(entry);
    if (prefix.empty() || !bindings_.InForce(i - 1) || entry.value.uri != uri) continue;
    if (!best || entry.value.order < best->order) {
      best = &entry.value;
      bestPrefix = &prefix;
    }
  }
  return bestPrefix;
}

}  // namespace quelvo
