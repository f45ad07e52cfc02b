// Prefixes bound to values in nested scopes, as namespace declarations are.
// Bindings live in one array in the order they were made, each linked to
// the binding of the same prefix it hides; an open-addressed table finds a
// prefix's binding in force. Each slot keeps the prefix's hash beside its
// index, so a probe reads other prefixes only when the hashes agree.
// Binding, lookup and undoing the last bindings cost the same however many
// are in scope, and nothing is allocated per binding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "xmlsec/dom/internal/open_addressing.h"

namespace quelvo {

template <class Value>
class TElXMLPrefixBindings {
 public:
  static constexpr std::int32_t kNone = -1;

  struct Entry {
    Value value;
    std::uint32_t prefix;   // index of the prefix (see PrefixText)
    std::int32_t shadowed;  // the binding of the same prefix this one hides, or kNone
  };

  std::size_t Size() const { return entries_.size(); }
  const Entry& At(std::size_t binding) const { return entries_[binding]; }

  // Binds `prefix` ("" for the default namespace); `prefix` must stay valid
  // while the bindings hold it.
  void Bind(std::u16string_view prefix, Value value) {
    const std::uint32_t index = PrefixIndex(prefix);
    Prefix& record = prefixes_[index];
    entries_.push_back({std::move(value), index, record.top});
    record.top = static_cast<std::int32_t>(entries_.size() - 1);
  }

  // Undoes the bindings made after the first `size`.
  void PopTo(std::size_t size) {
    while (entries_.size() > size) {
      const Entry& entry = entries_.back();
      prefixes_[entry.prefix].top = entry.shadowed;
      entries_.pop_back();
    }
  }

  // The index of the binding of `prefix` in force, or kNone.
  std::int32_t Top(std::u16string_view prefix) const {
    if (slots_.empty()) return kNone;
    const Slot slot = slots_[SlotOf(prefix, HashOf(prefix))];
    return slot.index == 0 ? kNone : prefixes_[slot.index - 1].top;
  }
  // The binding in force for `prefix`, or null.
  const Value* Nearest(std::u16string_view prefix) const {
    const std::int32_t top = Top(prefix);
    return top == kNone ? nullptr : &entries_[top].value;
  }

  // The prefix of a binding, as it was given to Bind.
  const std::u16string_view& PrefixText(const Entry& entry) const { return prefixes_[entry.prefix].text; }
  // Whether binding `binding` is the one in force for its prefix.
  bool InForce(std::size_t binding) const {
    return prefixes_[entries_[binding].prefix].top == static_cast<std::int32_t>(binding);
  }

  // Every prefix with a binding in force, and that binding's value.
  template <class Visit>
  void ForEachInForce(Visit&& visit) const {
    for (const Slot& slot : slots_) {
      if (slot.index == 0) continue;
      const Prefix& prefix = prefixes_[slot.index - 1];
      if (prefix.top != kNone) visit(prefix.text, entries_[prefix.top].value);
    }
  }

 private:
  // A prefix ever bound, and its binding in force (kNone when none).
  struct Prefix {
    std::u16string_view text;
    std::int32_t top = kNone;
  };
  struct Slot {
    std::uint32_t index = 0;  // 0: free; else 1 + index in prefixes_
    std::uint32_t hash = 0;   // of the prefix, cut to 32 bits
  };
  static std::uint32_t HashOf(std::u16string_view prefix) {
    return static_cast<std::uint32_t>(std::hash<std::u16string_view>()(prefix));
  }
  static bool IsFree(const Slot& slot) { return slot.index == 0; }

  // The slot holding `prefix`, or the free one where it would go.
  std::size_t SlotOf(std::u16string_view prefix, std::uint32_t hash) const {
    return open_addressing::Probe(slots_, hash, IsFree, [&](const Slot& kept) {
      return kept.hash == hash && prefixes_[kept.index - 1].text == prefix;
    });
  }
  // The index in prefixes_ of `prefix`, recorded when new.
  std::uint32_t PrefixIndex(std::u16string_view prefix) {
    if (open_addressing::MustGrow(slots_, prefixes_.size()))
      open_addressing::Grow(slots_, 16, IsFree, [](const Slot& kept) { return kept.hash; });
    const std::uint32_t hash = HashOf(prefix);
    Slot& slot = slots_[SlotOf(prefix, hash)];
    if (slot.index == 0) {
      prefixes_.push_back({prefix});
      slot = {static_cast<std::uint32_t>(prefixes_.size()), hash};
    }
    return slot.index - 1;
  }

  std::vector<Entry> entries_;
  std::vector<Prefix> prefixes_;
  std::vector<Slot> slots_;  // power-of-two size, at most half used
};

}  // namespace quelvo
