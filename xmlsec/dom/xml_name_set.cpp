#include "xmlsec/dom/xml_name_set.h"

namespace quelvo {

void TElXMLNameSet::Clear() {
  if (used_ == 0) return;
  if (slots_.size() > kSmallTable) std::vector<const TElXMLName*>().swap(slots_);
  else slots_.assign(slots_.size(), nullptr);
  used_ = 0;
}

bool TElXMLNameSet::Insert(const TElXMLName* name) {
  if (2 * (used_ + 1) > slots_.size()) Grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = SlotOf(name);
  for (; slots_[i]; i = (i + 1) & mask)
    if (slots_[i] == name) return false;
  slots_[i] = name;
  ++used_;
  return true;
}

void TElXMLNameSet::Grow() {
  std::vector<const TElXMLName*> old(slots_.empty() ? kSmallTable : 2 * slots_.size(), nullptr);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const TElXMLName* name : old) {
    if (!name) continue;
    std::size_t i = SlotOf(name);
    while (slots_[i]) i = (i + 1) & mask;
    slots_[i] = name;
  }
}

}  // namespace quelvo
