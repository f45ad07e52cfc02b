/*
 * Keeps the pointer set in an open-addressed table through the shared helpers, a null slot being
 * free.
 */
#include "xmlsec/dom/xml_name_set.h"

#include "xmlsec/dom/internal/open_addressing.h"

namespace quelvo {

void TElXMLNameSet::Clear() {
  if (used_ == 0) return;
  // A table over 64 slots is freed, so the next Insert grows it anew; a smaller one is zeroed and
  // kept.
  if (slots_.size() > kSmallTable)
    std::vector<const TElXMLName*>().swap(slots_);
  else
    slots_.assign(slots_.size(), nullptr);
  used_ = 0;
}

bool TElXMLNameSet::Insert(const TElXMLName* name) {
  if (open_addressing::MustGrow(slots_, used_)) Grow();
  const TElXMLName*& slot = slots_[open_addressing::Probe(slots_, HashOf(name), IsFree,
                                                          [name](const TElXMLName* kept) { return kept == name; })];
  if (slot) return false;
  slot = name;
  ++used_;
  return true;
}

void TElXMLNameSet::Grow() { open_addressing::Grow(slots_, kSmallTable, IsFree, HashOf); }

}  // namespace quelvo
