#include "xmlsec/dom/xml_namespace_scope.h"

#include <functional>

#include "xmlsec/dom/xml_dom_element.h"

namespace quelvo {

void TElXMLNamespaceScope::CloseFrame() {
  std::size_t mark = frames_.back();
  frames_.pop_back();
  while (bindings_.size() > mark) {
    const Entry& entry = bindings_.back();
    slots_[entry.slot].top = entry.shadowed;
    bindings_.pop_back();
  }
}

void TElXMLNamespaceScope::Bind(std::u16string_view prefix, std::u16string uri, std::int32_t order) {
  const std::uint32_t slot = SlotFor(prefix);
  const auto index = static_cast<std::int32_t>(bindings_.size());
  bindings_.push_back({{std::move(uri), Depth(), order}, slots_[slot].prefix, slot, slots_[slot].top});
  slots_[slot].top = index;
}

const TElXMLNamespaceScope::Slot* TElXMLNamespaceScope::Find(std::u16string_view prefix) const {
  if (slots_.empty()) return nullptr;
  const std::size_t hash = std::hash<std::u16string_view>()(prefix);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (!slot.used) return nullptr;
    if (slot.hash == hash && slot.prefix == prefix) return &slot;
  }
}

std::uint32_t TElXMLNamespaceScope::SlotFor(std::u16string_view prefix) {
  if (2 * (used_ + 1) > slots_.size()) Grow();
  const std::size_t hash = std::hash<std::u16string_view>()(prefix);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  for (; slots_[i].used; i = (i + 1) & mask)
    if (slots_[i].hash == hash && slots_[i].prefix == prefix) return static_cast<std::uint32_t>(i);
  ++used_;
  slots_[i] = {prefix, hash, kNone, true};
  return static_cast<std::uint32_t>(i);
}

// Doubles the table; the bindings of each prefix follow their slot.
void TElXMLNamespaceScope::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 16 : 2 * old.size(), Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (!slot.used) continue;
    std::size_t i = slot.hash & mask;
    while (slots_[i].used) i = (i + 1) & mask;
    slots_[i] = slot;
    for (std::int32_t b = slot.top; b != kNone; b = bindings_[b].shadowed) bindings_[b].slot = static_cast<std::uint32_t>(i);
  }
}

const TElXMLNamespaceScope::Binding* TElXMLNamespaceScope::Nearest(std::u16string_view prefix) const {
  const Slot* slot = Find(prefix);
  return slot && slot->top != kNone ? &bindings_[slot->top].binding : nullptr;
}

const TElXMLNamespaceScope::Binding* TElXMLNamespaceScope::Outer(std::u16string_view prefix) const {
  const Slot* slot = Find(prefix);
  for (std::int32_t b = slot ? slot->top : kNone; b != kNone; b = bindings_[b].shadowed)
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
    if (entry.prefix.empty() || slots_[entry.slot].top != static_cast<std::int32_t>(i - 1) ||
        entry.binding.uri != uri)
      continue;
    if (!best || entry.binding.order < best->binding.order) best = &entry;
  }
  return best ? &best->prefix : nullptr;
}

}  // namespace quelvo
