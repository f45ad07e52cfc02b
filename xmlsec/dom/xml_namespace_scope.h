// The namespace declarations in scope during a walk down the tree: per
// prefix a stack of bindings, pushed and popped one element (frame) at a
// time, so that a lookup costs the same however many declarations are in
// scope.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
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
  void OpenFrame() { frames_.push_back(bound_.size()); }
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
  // among declarations on one element the first. Null when none.
  const std::u16string_view* PrefixFor(std::u16string_view uri) const;

  // Every prefix with a binding in force, and that binding.
  template <class Visit>
  void ForEachBound(Visit&& visit) const {
    for (const auto& [prefix, stack] : stacks_)
      if (!stack.empty()) visit(prefix, stack.back());
  }

 private:
  std::unordered_map<std::u16string_view, std::vector<Binding>> stacks_;
  std::vector<const std::u16string_view*> bound_;  // keys of stacks_, in binding order
  std::vector<std::size_t> frames_;
};

}  // namespace quelvo
