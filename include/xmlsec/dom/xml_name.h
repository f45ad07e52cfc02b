// A qualified name split into prefix and local name. The name is kept once;
// the prefix and the local name are views into it, so an interned name
// costs one text and two lengths.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quelvo {

struct TElXMLName {
  TElXMLName() = default;
  // The name `qualified` read as prefix ":" local at its first ":" (no
  // prefix when there is none).
  static TElXMLName Split(std::u16string_view qualified);
  // `prefix` ":" `local`, or whichever part is not empty, kept as given:
  // "" and "a:b" is a local name that holds ":", "p" and "" a prefix alone.
  static TElXMLName Join(std::u16string_view prefix, std::u16string_view local);

  std::u16string_view Prefix() const { return std::u16string_view(qualified).substr(0, prefixLength); }
  std::u16string_view Local() const { return std::u16string_view(qualified).substr(localStart); }

  std::u16string qualified;  // prefix ":" local, or whichever part is not empty
  std::uint32_t prefixLength = 0;
  std::uint32_t localStart = 0;
};

inline TElXMLName TElXMLName::Split(std::u16string_view qualified) {
  TElXMLName name;
  name.qualified = std::u16string(qualified);
  if (std::size_t colon = qualified.find(u':'); colon != std::u16string_view::npos) {
    name.prefixLength = static_cast<std::uint32_t>(colon);
    name.localStart = static_cast<std::uint32_t>(colon + 1);
  }
  return name;
}

inline TElXMLName TElXMLName::Join(std::u16string_view prefix, std::u16string_view local) {
  TElXMLName name;
  name.qualified = std::u16string(prefix);
  if (!prefix.empty()) {
    name.qualified.push_back(u':');
    name.prefixLength = static_cast<std::uint32_t>(prefix.size());
    name.localStart = static_cast<std::uint32_t>(prefix.size() + 1);
  }
  name.qualified.append(local);
  return name;
}

}  // namespace quelvo
