// The namespace declarations in scope during a walk down the tree, pushed
// and popped one element (frame) at a time, on the prefix bindings shared
// with the parser: binding, lookup and leaving a frame cost the same however
// many declarations are in scope. A binding holds its namespace as a view;
// only a declaration whose value is not stored as one text is copied.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "xmlsec/dom/internal/prefix_bindings.h"

namespace quelvo {

class TElXMLDOMAttr;

class TElXMLNamespaceScope {
 public:
  struct Binding {
    std::u16string_view uri;
    std::int32_t depth;  // frame that declared it; larger is nearer
    std::int32_t order;  // position of the declaration in its element
  };

  // A frame for the next element down, and leaving it.
  void OpenFrame() { frames_.push_back({bindings_.Size(), copies_.size()}); }
  void CloseFrame();
  std::int32_t Depth() const { return static_cast<std::int32_t>(frames_.size()); }

  // Binds `prefix` ("" for the default namespace) in the current frame.
  // `prefix` and `uri` must stay valid while the scope holds them.
  void Bind(std::u16string_view prefix, std::u16string_view uri, std::int32_t order);
  // A temporary would not stay valid: BindCopy keeps its own.
  template <class Text, std::enable_if_t<std::is_same_v<Text, std::u16string>, int> = 0>
  void Bind(std::u16string_view prefix, Text&& uri, std::int32_t order) = delete;
  // Binds a copy of `uri`, kept until the frame closes.
  void BindCopy(std::u16string_view prefix, std::u16string uri, std::int32_t order);
  // Binds the value of `declaration` (a namespace declaration of the tree,
  // unchanged while the frame is open) to its prefix, and returns it.
  std::u16string_view BindDeclaration(const TElXMLDOMAttr* declaration, std::int32_t order);

  // The nearest binding of `prefix`, or null.
  const Binding* Nearest(std::u16string_view prefix) const { return bindings_.Nearest(prefix); }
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
    bindings_.ForEachInForce(visit);
  }

 private:
  struct Frame {
    std::size_t bindings;  // sizes when the frame opened
    std::size_t copies;
  };

  TElXMLPrefixBindings<Binding> bindings_;
  std::deque<std::u16string> copies_;  // values bound by copy, in frame order
  std::vector<Frame> frames_;
};

}  // namespace quelvo
