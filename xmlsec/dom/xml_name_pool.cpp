#include "xmlsec/dom/xml_name_pool.h"

#include <functional>

#include "xmlsec/dom/internal/open_addressing.h"

namespace quelvo {
namespace {

std::uint32_t HashOf(std::u16string_view key) {
  return static_cast<std::uint32_t>(std::hash<std::u16string_view>()(key));
}

template <class Slot>
bool IsFree(const Slot& slot) {
  return slot.name == nullptr;
}

}  // namespace

const TElXMLName* TElXMLNamePool::Find(std::u16string_view key) const {
  if (slots_.empty()) return nullptr;
  const std::uint32_t hash = HashOf(key);
  return slots_[open_addressing::Probe(slots_, hash, IsFree<Slot>,
                                       [&](const Slot& slot) { return slot.hash == hash && KeyOf(slot) == key; })]
      .name;
}

const TElXMLName* TElXMLNamePool::Add(TElXMLName name) {
  const TElXMLName* kept = &names_.emplace_back(std::move(name));
  Insert({kept, HashOf(kept->qualified), 0});
  return kept;
}

const TElXMLName* TElXMLNamePool::AddUnderOwnKey(TElXMLName name, std::u16string key) {
  const TElXMLName* kept = &names_.emplace_back(std::move(name));
  const std::u16string& own = keys_.emplace_back(std::move(key));
  Insert({kept, HashOf(own), static_cast<std::uint32_t>(keys_.size())});
  return kept;
}

void TElXMLNamePool::Insert(Slot slot) {
  if (open_addressing::MustGrow(slots_, used_))
    open_addressing::Grow(slots_, 64, IsFree<Slot>, [](const Slot& kept) { return kept.hash; });
  slots_[open_addressing::FirstFree(slots_, slot.hash, IsFree<Slot>)] = slot;
  ++used_;
}

}  // namespace quelvo
