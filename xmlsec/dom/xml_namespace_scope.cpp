#include "xmlsec/dom/xml_namespace_scope.h"

#include <functional>

#include "xmlsec/dom/internal/open_addressing.h"
#include "xmlsec/dom/xml_dom_element.h"

namespace quelvo {
namespace {

std::uint32_t HashOf(std::u16string_view prefix) {
  return static_cast<std::uint32_t>(std::hash<std::u16string_view>()(prefix));
}

bool IsFree(std::uint32_t slot) { return slot == 0; }

}  // namespace

void TElXMLNamespaceScope::CloseFrame() {
  std::size_t mark = frames_.back();
  frames_.pop_back();
  while (bindings_.size() > mark) {
    const Entry& entry = bindings_.back();
    prefixes_[entry.prefix].top = entry.shadowed;
    bindings_.pop_back();
  }
}

void TElXMLNamespaceScope::Bind(std::u16string_view prefix, std::u16string uri, std::int32_t order) {
  const std::uint32_t index = PrefixIndex(prefix);
  Prefix& record = prefixes_[index];
  bindings_.push_back({{std::move(uri), Depth(), order}, index, record.top});
  record.top = static_cast<std::int32_t>(bindings_.size() - 1);
}

const TElXMLNamespaceScope::Prefix* TElXMLNamespaceScope::Find(std::u16string_view prefix) const {
  if (slots_.empty()) return nullptr;
  const std::uint32_t slot = slots_[SlotOf(prefix, HashOf(prefix))];
  return slot == kFree ? nullptr : &prefixes_[slot - 1];
}

std::size_t TElXMLNamespaceScope::SlotOf(std::u16string_view prefix, std::uint32_t hash) const {
  return open_addressing::Probe(slots_, hash, IsFree, [&](std::uint32_t kept) {
    return prefixes_[kept - 1].hash == hash && prefixes_[kept - 1].text == prefix;
  });
}

std::uint32_t TElXMLNamespaceScope::PrefixIndex(std::u16string_view prefix) {
  if (open_addressing::MustGrow(slots_, prefixes_.size()))
    open_addressing::Grow(slots_, 16, IsFree, [this](std::uint32_t kept) { return prefixes_[kept - 1].hash; });
  const std::uint32_t hash = HashOf(prefix);
  std::uint32_t& slot = slots_[SlotOf(prefix, hash)];
  if (slot == kFree) {
    prefixes_.push_back({prefix, hash});
    slot = static_cast<std::uint32_t>(prefixes_.size());
  }
  return slot - 1;
}

const TElXMLNamespaceScope::Binding* TElXMLNamespaceScope::Nearest(std::u16string_view prefix) const {
  const Prefix* record = Find(prefix);
  return record && record->top != kNone ? &bindings_[record->top].binding : nullptr;
}

const TElXMLNamespaceScope::Binding* TElXMLNamespaceScope::Outer(std::u16string_view prefix) const {
  const Prefix* record = Find(prefix);
  for (std::int32_t b = record ? record->top : kNone; b != kNone; b = bindings_[b].shadowed)
    if (bindings_[b].binding.depth < Depth()) return &bindings_[b].binding;
  return nullptr;
}

std::u16string_view TElXMLNamespaceScope::Bound(std::u16string_view prefix) const {
  if (const Binding* binding = Nearest(prefix)) return binding->uri;
  return prefix == u"xml" ? std::u16string_view(kXmlNamespaceURI) : std::u16string_view();
}

// Bindings are made frame after frame, so the nearest come last: the scan
// stops at the first frame above the nearest one that binds `uri`.
const std::u16string_view* TElXMLNamespaceScope::PrefixFor(std::u16string_view uri) const {
  const Entry* best = nullptr;
  for (std::size_t i = bindings_.size(); i > 0; --i) {
    const Entry& entry = bindings_[i - 1];
    if (best && entry.binding.depth < best->binding.depth) break;
    const Prefix& prefix = prefixes_[entry.prefix];
    if (prefix.text.empty() || prefix.top != static_cast<std::int32_t>(i - 1) || entry.binding.uri != uri) continue;
    if (!best || entry.binding.order < best->binding.order) best = &entry;
  }
  return best ? &prefixes_[best->prefix].text : nullptr;
}

}  // namespace quelvo
