// The interned names of one document: each distinct qualified name (and
// each other split of one) is kept once, at a fixed address, and found by
// an open-addressed table. A name costs its characters once, in blocks the
// pool owns, a 16-byte name and an 8-byte table slot (at most half used).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xmlsec/dom/xml_name.h"

namespace quelvo {

class TElXMLNamePool {
 public:
  TElXMLNamePool() = default;
  TElXMLNamePool(const TElXMLNamePool&) = delete;
  TElXMLNamePool& operator=(const TElXMLNamePool&) = delete;

  // The name `qualified`, split at its first ":".
  const TElXMLName* Intern(std::u16string_view qualified);
  // The name of `prefix` and `local` as given, even where the qualified
  // text would split elsewhere (a local name holding ":").
  const TElXMLName* Intern(std::u16string_view prefix, std::u16string_view local);

  // Bytes the pool holds, for measurements.
  std::size_t BytesReserved() const {
    return chars_reserved_ * sizeof(char16_t) + names_.size() * sizeof(TElXMLName) + slots_.size() * sizeof(Slot);
  }

 private:
  struct Slot {
    std::uint32_t index = 0;  // 1 + index in names_; 0: free
    std::uint32_t hash = 0;   // of the qualified text, cut to 32 bits; other splits salted
  };
  const TElXMLName* Find(std::uint32_t hash, const TElXMLName& wanted) const;
  const TElXMLName* Add(const TElXMLName& split, std::uint32_t hash);
  std::u16string_view KeepChars(std::u16string_view text);

  std::deque<TElXMLName> names_;
  std::vector<std::unique_ptr<char16_t[]>> char_blocks_;
  char16_t* char_cursor_ = nullptr;
  std::size_t chars_left_ = 0;
  std::size_t chars_reserved_ = 0;
  std::u16string joined_;  // scratch for Intern(prefix, local)
  std::vector<Slot> slots_;  // power-of-two size, at most half used
  std::size_t used_ = 0;
};

}  // namespace quelvo
