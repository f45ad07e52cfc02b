// The interned names of one document: each distinct qualified name (and
// each other split of one) is kept once, at a fixed address, and found by
// an open-addressed table, so a document of many distinct names costs one
// name object and a table slot per name, without a node per entry.
#pragma once

#include <cstddef>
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
    std::u16string_view key;
    std::size_t hash = 0;
    const TElXMLName* name = nullptr;  // null: free
  };
  // `key` lives as long as the pool.
  void Insert(const TElXMLName* name, std::u16string_view key);
  void Grow();

  std::deque<TElXMLName> names_;
  std::deque<std::u16string> keys_;
  std::vector<Slot> slots_;  // power-of-two size, at most half used
  std::size_t used_ = 0;
};

}  // namespace quelvo
