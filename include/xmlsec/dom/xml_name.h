// A qualified name split into prefix and local name. The characters belong
// to whoever made the name (the document's name pool); the name is a view
// of them with the split, 16 bytes.
#pragma once

#include <cstdint>
#include <string_view>

namespace quelvo {

class TElXMLName {
 public:
  TElXMLName() = default;
  // The name `qualified` read as prefix ":" local at its first ":" (no
  // prefix when there is none). `qualified` must outlive the name.
  static TElXMLName Split(std::u16string_view qualified);
  // The split of `joined`, which holds `prefix` ":" `local`, or `local`
  // alone when `prefix` is empty, kept as given: "" and "a:b" is a local
  // name that holds ":", "p" and "" a prefix alone.
  static TElXMLName Joined(std::u16string_view joined, std::size_t prefixLength);

  // prefix ":" local, or the local name alone when there is no prefix
  std::u16string_view Qualified() const { return {text_, length_}; }
  std::u16string_view Prefix() const { return {text_, prefixLength_}; }
  std::u16string_view Local() const {
    const std::uint32_t start = hasColon_ ? prefixLength_ + 1 : 0;
    return {text_ + start, length_ - start};
  }
  // True when Split(Qualified()) gives this very split.
  bool SplitAtFirstColon() const { return firstColon_; }

 private:
  const char16_t* text_ = nullptr;
  std::uint32_t length_ = 0;
  std::uint32_t prefixLength_ : 30 = 0;
  std::uint32_t hasColon_ : 1 = 0;    // a ":" follows the prefix
  std::uint32_t firstColon_ : 1 = 1;  // that ":" is the first, or there is none
};

inline TElXMLName TElXMLName::Split(std::u16string_view qualified) {
  TElXMLName name;
  name.text_ = qualified.data();
  name.length_ = static_cast<std::uint32_t>(qualified.size());
  if (std::size_t colon = qualified.find(u':'); colon != std::u16string_view::npos) {
    name.prefixLength_ = static_cast<std::uint32_t>(colon);
    name.hasColon_ = 1;
  }
  return name;
}

inline TElXMLName TElXMLName::Joined(std::u16string_view joined, std::size_t prefixLength) {
  TElXMLName name;
  name.text_ = joined.data();
  name.length_ = static_cast<std::uint32_t>(joined.size());
  name.prefixLength_ = static_cast<std::uint32_t>(prefixLength);
  name.hasColon_ = prefixLength > 0;
  const std::size_t colon = joined.find(u':');
  name.firstColon_ = name.hasColon_ ? colon == prefixLength : colon == std::u16string_view::npos;
  return name;
}

}  // namespace quelvo
