#include "xmlsec/dom/xml_namespace_scope.h"

#include "xmlsec/dom/xml_dom_element.h"

namespace quelvo {

void TElXMLNamespaceScope::CloseFrame() {
  std::size_t mark = frames_.back();
  frames_.pop_back();
  while (bound_.size() > mark) {
    stacks_.find(*bound_.back())->second.pop_back();
    bound_.pop_back();
  }
}

void TElXMLNamespaceScope::Bind(std::u16string_view prefix, std::u16string uri, std::int32_t order) {
  auto it = stacks_.try_emplace(prefix).first;
  it->second.push_back({std::move(uri), Depth(), order});
  bound_.push_back(&it->first);
}

const TElXMLNamespaceScope::Binding* TElXMLNamespaceScope::Nearest(std::u16string_view prefix) const {
  auto it = stacks_.find(prefix);
  return it == stacks_.end() || it->second.empty() ? nullptr : &it->second.back();
}

const TElXMLNamespaceScope::Binding* TElXMLNamespaceScope::Outer(std::u16string_view prefix) const {
  auto it = stacks_.find(prefix);
  if (it == stacks_.end()) return nullptr;
  const std::vector<Binding>& stack = it->second;
  for (std::size_t i = stack.size(); i > 0; --i)
    if (stack[i - 1].depth < Depth()) return &stack[i - 1];
  return nullptr;
}

std::u16string_view TElXMLNamespaceScope::Bound(std::u16string_view prefix) const {
  if (const Binding* binding = Nearest(prefix)) return binding->uri;
  return prefix == u"xml" ? std::u16string_view(kXmlNamespaceURI) : std::u16string_view();
}

const std::u16string_view* TElXMLNamespaceScope::PrefixFor(std::u16string_view uri) const {
  const std::u16string_view* best = nullptr;
  const Binding* bestBinding = nullptr;
  for (const auto& [prefix, stack] : stacks_) {
    if (prefix.empty() || stack.empty() || stack.back().uri != uri) continue;
    const Binding& binding = stack.back();
    if (!bestBinding || binding.depth > bestBinding->depth ||
        (binding.depth == bestBinding->depth && binding.order < bestBinding->order)) {
      best = &prefix;
      bestBinding = &binding;
    }
  }
  return best;
}

}  // namespace quelvo
