#include "xmlsec/dom/xml_name_pool.h"

#include <functional>

namespace quelvo {
namespace {

std::uint32_t HashOf(std::u16string_view key) {
  return static_cast<std::uint32_t>(std::hash<std::u16string_view>()(key));
}

}  // namespace

const TElXMLName* TElXMLNamePool::Find(std::u16string_view key) const {
  if (slots_.empty()) return nullptr;
  const std::uint32_t hash = HashOf(key);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask; slots_[i].name; i = (i + 1) & mask)
    if (slots_[i].hash == hash && KeyOf(slots_[i]) == key) return slots_[i].name;
  return nullptr;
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
  if (2 * (used_ + 1) > slots_.size()) Grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = slot.hash & mask;
  while (slots_[i].name) i = (i + 1) & mask;
  slots_[i] = slot;
  ++used_;
}

void TElXMLNamePool::Grow() {
  std::vector<Slot> old(slots_.empty() ? 64 : 2 * slots_.size());
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (!slot.name) continue;
    std::size_t i = slot.hash & mask;
    while (slots_[i].name) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

}  // namespace quelvo
