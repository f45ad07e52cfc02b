/*
 * Interns the names of one document, each distinct split of a qualified name once, its characters
 * copied into blocks the pool owns. An open-addressed table finds them; each slot holds a 1-based
 * index into names_ and the hash. Names split at the first colon are hashed on their text alone,
 * other splits on the text with a salt, and SameSplit tells apart entries of the same text.
 */
#include "xmlsec/dom/xml_name_pool.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "xmlsec/dom/internal/open_addressing.h"

namespace quelvo {
namespace {

// Characters are kept in blocks of this many; a longer name gets its own.
constexpr std::size_t kCharBlock = 16 * 1024;
// Names split elsewhere than at their first ":" are filed apart from the
// plain ones of the same text.
constexpr std::uint32_t kOtherSplitSalt = 0x9E3779B9u;

std::uint32_t HashOf(std::u16string_view text) {
  return static_cast<std::uint32_t>(std::hash<std::u16string_view>()(text));
}

template <class Slot>
bool IsFree(const Slot& slot) {
  return slot.index == 0;
}

bool SameSplit(const TElXMLName& a, const TElXMLName& b) {
  return a.SplitAtFirstColon() == b.SplitAtFirstColon() && a.Qualified() == b.Qualified() &&
         a.Prefix().size() == b.Prefix().size() && a.Local().size() == b.Local().size();
}

}  // namespace

const TElXMLName* TElXMLNamePool::Intern(std::u16string_view qualified) {
  const std::uint32_t hash = HashOf(qualified);
  const TElXMLName wanted = TElXMLName::Split(qualified);
  if (const TElXMLName* found = Find(hash, wanted)) return found;
  return Add(wanted, hash);
}

const TElXMLName* TElXMLNamePool::Intern(std::u16string_view prefix, std::u16string_view local) {
  joined_.assign(prefix);
  // joined_ is reused scratch: Add copies the characters it keeps, so the next call may overwrite
  // it.
  if (!prefix.empty()) joined_.push_back(u':');
  joined_.append(local);
  const TElXMLName wanted = TElXMLName::Joined(joined_, prefix.size());
  // A first-colon split goes through the other overload, so both ways of asking reach one entry.
  if (wanted.SplitAtFirstColon()) return Intern(joined_);
  const std::uint32_t hash = HashOf(joined_) ^ kOtherSplitSalt;
  if (const TElXMLName* found = Find(hash, wanted)) return found;
  return Add(wanted, hash);
}

const TElXMLName* TElXMLNamePool::Find(std::uint32_t hash, const TElXMLName& wanted) const {
  if (slots_.empty()) return nullptr;
  // The probe stops at the matching slot or at a free one, whose index 0 makes the lookup fail.
  const Slot& slot = slots_[open_addressing::Probe(slots_, hash, IsFree<Slot>, [&](const Slot& kept) {
    return kept.hash == hash && SameSplit(names_[kept.index - 1], wanted);
  })];
  return slot.index ? &names_[slot.index - 1] : nullptr;
}

const TElXMLName* TElXMLNamePool::Add(const TElXMLName& split, std::uint32_t hash) {
  const std::u16string_view kept = KeepChars(split.Qualified());
  const TElXMLName& name = names_.emplace_back(
      split.SplitAtFirstColon() ? TElXMLName::Split(kept) : TElXMLName::Joined(kept, split.Prefix().size()));
  // Grown before inserting, to at least 64 slots, rehashing on the stored hashes without reading
  // any text.
  if (open_addressing::MustGrow(slots_, used_))
    open_addressing::Grow(slots_, 64, IsFree<Slot>, [](const Slot& slot) { return slot.hash; });
  // names_.size() is the new name's 1-based index, so 0 keeps meaning free.
  slots_[open_addressing::FirstFree(slots_, hash, IsFree<Slot>)] = {static_cast<std::uint32_t>(names_.size()), hash};
  ++used_;
  return &name;
}

std::u16string_view TElXMLNamePool::KeepChars(std::u16string_view text) {
  if (text.empty()) return {};
  char16_t* chars;
  // A text over a quarter block (4096 characters) gets an array of its own; e.g. 100 characters
  // with 50 left in the block start a new block, leaving those 50 unused.
  if (text.size() > kCharBlock / 4) {
    chars = char_blocks_.emplace_back(new char16_t[text.size()]).get();
    chars_reserved_ += text.size();
  } else {
    if (text.size() > chars_left_) {
      char_cursor_ = char_blocks_.emplace_back(new char16_t[kCharBlock]).get();
      chars_left_ = kCharBlock;
      chars_reserved_ += kCharBlock;
    }
    chars = char_cursor_;
    char_cursor_ += text.size();
    chars_left_ -= text.size();
  }
  std::memcpy(chars, text.data(), text.size() * sizeof(char16_t));
  return {chars, text.size()};
}

}  // namespace quelvo
