#include "xmlsec/dom/xml_name_pool.h"

#include <functional>

namespace quelvo {

const TElXMLName* TElXMLNamePool::Find(std::u16string_view key) const {
  if (slots_.empty()) return nullptr;
  const std::size_t hash = std::hash<std::u16string_view>()(key);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask; slots_[i].name; i = (i + 1) & mask)
    if (slots_[i].hash == hash && slots_[i].key == key) return slots_[i].name;
  return nullptr;
}

const TElXMLName* TElXMLNamePool::Add(TElXMLName name) {
  const TElXMLName* kept = &names_.emplace_back(std::move(name));
  Insert(kept, kept->qualified);
  return kept;
}

const TElXMLName* TElXMLNamePool::AddUnderOwnKey(TElXMLName name, std::u16string key) {
  const TElXMLName* kept = &names_.emplace_back(std::move(name));
  Insert(kept, keys_.emplace_back(std::move(key)));
  return kept;
}

void TElXMLNamePool::Insert(const TElXMLName* name, std::u16string_view key) {
  if (2 * (used_ + 1) > slots_.size()) Grow();
  const std::size_t hash = std::hash<std::u16string_view>()(key);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].name) i = (i + 1) & mask;
  slots_[i] = {key, hash, name};
  ++used_;
}

void TElXMLNamePool::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : 2 * old.size(), Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (!slot.name) continue;
    std::size_t i = slot.hash & mask;
    while (slots_[i].name) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

}  // namespace quelvo
