// The interned names of one document: each distinct qualified name (and
// each other split of one) is kept once, at a fixed address, and found by
// an open-addressed table, so a document of many distinct names costs one
// name object and a small table slot per name, without a node per entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "xmlsec/dom/xml_name.h"

namespace quelvo {

class TElXMLNamePool {
 public:
  // The name under `key`, or null.
  const TElXMLName* Find(std::u16string_view key) const;
  // Keeps `name` under its qualified name (not yet in the pool).
  const TElXMLName* Add(TElXMLName name);
  // Keeps `name` under a key of its own (not yet in the pool).
  const TElXMLName* AddUnderOwnKey(TElXMLName name, std::u16string key);

 private:
  struct Slot {
    const TElXMLName* name = nullptr;  // null: free
    std::uint32_t hash = 0;            // of the key, cut to 32 bits
    std::uint32_t ownKey = 0;          // 0: the name's qualified text; else 1 + index in keys_
  };
  std::u16string_view KeyOf(const Slot& slot) const {
    return slot.ownKey ? std::u16string_view(keys_[slot.ownKey - 1]) : std::u16string_view(slot.name->qualified);
  }
  void Insert(Slot slot);

  std::deque<TElXMLName> names_;
  std::deque<std::u16string> keys_;
  std::vector<Slot> slots_;  // power-of-two size, at most half used
  std::size_t used_ = 0;
};

}  // namespace quelvo
