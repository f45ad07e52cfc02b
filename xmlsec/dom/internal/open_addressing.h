// The probe and the doubling shared by the document model's hash tables:
// linear probing over a power-of-two vector of slots kept at most half
// full. A table chooses its slot type and says which slots are free (a
// value-initialised slot must be free) and under which hash a slot is
// filed.
#pragma once

#include <cstddef>
#include <vector>

namespace quelvo::open_addressing {

// True when one more entry would fill `slots` past half.
template <class Slot>
bool MustGrow(const std::vector<Slot>& slots, std::size_t used) {
  return 2 * (used + 1) > slots.size();
}

// The first slot from `hash` on that is free or that `matches`; `slots`
// must not be empty.
template <class Slot, class IsFree, class Matches>
std::size_t Probe(const std::vector<Slot>& slots, std::size_t hash, IsFree isFree, Matches matches) {
  const std::size_t mask = slots.size() - 1;
  std::size_t i = hash & mask;
  while (!isFree(slots[i]) && !matches(slots[i])) i = (i + 1) & mask;
  return i;
}

// The first free slot from `hash` on, for an entry not yet in the table.
template <class Slot, class IsFree>
std::size_t FirstFree(const std::vector<Slot>& slots, std::size_t hash, IsFree isFree) {
  return Probe(slots, hash, isFree, [](const Slot&) { return false; });
}

// Doubles `slots` (an empty table gets `initial` slots) and files every
// used slot again under `hashOf(slot)`, in the order it had.
template <class Slot, class IsFree, class HashOf>
void Grow(std::vector<Slot>& slots, std::size_t initial, IsFree isFree, HashOf hashOf) {
  std::vector<Slot> old(slots.empty() ? initial : 2 * slots.size());
  old.swap(slots);
  for (const Slot& slot : old)
    if (!isFree(slot)) slots[FirstFree(slots, hashOf(slot), isFree)] = slot;
}

}  // namespace quelvo::open_addressing
