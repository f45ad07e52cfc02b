// A set of interned names, for the duplicate-attribute check of one start
// tag: open addressing on the names' addresses, one pointer per slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "xmlsec/dom/xml_name.h"

namespace quelvo {

class TElXMLNameSet {
 public:
  // Empties the set; a table grown for a long list is given back.
  void Clear();
  bool Empty() const { return used_ == 0; }
  // False when `name` was already in the set.
  bool Insert(const TElXMLName* name);

 private:
  static constexpr std::size_t kSmallTable = 64;
  static std::size_t HashOf(const TElXMLName* name) {
    auto bits = reinterpret_cast<std::uintptr_t>(name) >> 3;
    return static_cast<std::size_t>(bits * 0x9E3779B97F4A7C15ull >> 20);
  }
  static bool IsFree(const TElXMLName* slot) { return slot == nullptr; }
  void Grow();

  std::vector<const TElXMLName*> slots_;  // power-of-two size, at most half used
  std::size_t used_ = 0;
};

}  // namespace quelvo
