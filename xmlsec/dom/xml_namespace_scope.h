// The namespace declarations in scope during a walk down the tree, pushed
// and popped one element (frame) at a time. Bindings live in one array in
// the order they were made, each linked to the binding of the same prefix
// it hides; an open-addressed table finds a prefix's binding in force. So
// binding, lookup and leaving a frame cost the same however many
// declarations are in scope, and nothing is allocated per binding beyond
// its URI.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quelvo {

class TElXMLNamespaceScope {
 public:
  struct Binding {
    std::u16string uri;
    std::int32_t depth;  // frame that declared it; larger is nearer
    std::int32_t order;  // position of the declaration in its element
  };

  // A frame for the next element down, and leaving it.
  void OpenFrame() { frames_.push_back(bindings_.size()); }
  void CloseFrame();
  std::int32_t Depth() const { return static_cast<std::int32_t>(frames_.size()); }

  // Binds `prefix` ("" for the default namespace) in the current frame.
  // `prefix` must stay valid while the scope holds it.
  void Bind(std::u16string_view prefix, std::u16string uri, std::int32_t order);

  // The nearest binding of `prefix`, or null.
  const Binding* Nearest(std::u16string_view prefix) const;
  // The nearest binding made by an enclosing frame (not the current one).
  const Binding* Outer(std::u16string_view prefix) const;
  // The namespace bound to `prefix`: empty when none, except that "xml" is
  // always bound.
  std::u16string_view Bound(std::u16string_view prefix) const;
  // The nearest prefix (not the default) whose binding in force is `uri`;
  // among declarations on one element the first. Null when none; valid
  // until the scope changes.
  const std::u16string_view* PrefixFor(std::u16string_view uri) const;

  // Every prefix with a binding in force, and that binding.
  template <class Visit>
  void ForEachBound(Visit&& visit) const {
    for (std::uint32_t slot : slots_) {
      if (slot == kFree) continue;
      const Prefix& prefix = prefixes_[slot - 1];
      if (prefix.top != kNone) visit(prefix.text, bindings_[prefix.top].binding);
    }
  }

 private:
  static constexpr std::int32_t kNone = -1;
  static constexpr std::uint32_t kFree = 0;
  // A prefix ever bound, and its binding in force (kNone when none).
  struct Prefix {
    std::u16string_view text;
    std::uint32_t hash;  // cut to 32 bits
    std::int32_t top = kNone;
  };
  struct Entry {
    Binding binding;
    std::uint32_t prefix;   // index in prefixes_
    std::int32_t shadowed;  // the binding of the same prefix this one hides, or kNone
  };

  // The record of `prefix`, or null when it was never bound.
  const Prefix* Find(std::u16string_view prefix) const;
  // The slot holding `prefix`, or the free one where it would go.
  std::size_t SlotOf(std::u16string_view prefix, std::uint32_t hash) const;
  // The index in prefixes_ of `prefix`, recorded when new.
  std::uint32_t PrefixIndex(std::u16string_view prefix);

  std::vector<Entry> bindings_;
  std::vector<Prefix> prefixes_;
  // kFree or 1 + index in prefixes_; power-of-two size, at most half used.
  std::vector<std::uint32_t> slots_;
  std::vector<std::size_t> frames_;  // size of bindings_ when each frame opened
};

}  // namespace quelvo
