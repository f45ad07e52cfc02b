// The prefix update: after an element is inserted or gets a declaration,
// its names and those below it follow the declarations in scope. One walk
// with a scope table, so deep subtrees cost linear time and no stack.
#include <optional>
#include <unordered_map>
#include <vector>

#include "xmlsec/dom/xml_dom_tree.h"

namespace quelvo {
namespace {

struct Binding {
  std::u16string uri;
  std::int32_t depth;  // of the declaring element; larger is nearer
  std::int32_t order;  // position of the declaration in its element
};

class Scope {
 public:
  // Declarations of `element`, which is `depth` levels below the top.
  void Push(const TElXMLDOMElement* element, std::int32_t depth) {
    marks_.push_back(undo_.size());
    for (TElXMLDOMAttr* a = element->FirstAttribute(); a; a = static_cast<TElXMLDOMAttr*>(a->NextSibling())) {
      if (!a->IsNamespaceDeclaration()) continue;
      const std::u16string& prefix = a->Name().local;
      auto it = bindings_.find(prefix);
      undo_.push_back({prefix, it == bindings_.end() ? std::nullopt : std::optional<Binding>(it->second)});
      bindings_[prefix] = Binding{a->NodeValue(), depth, a->RelativeIndex()};
    }
  }
  void Pop() {
    std::size_t mark = marks_.back();
    marks_.pop_back();
    while (undo_.size() > mark) {
      Undo& u = undo_.back();
      if (u.previous)
        bindings_[u.prefix] = std::move(*u.previous);
      else
        bindings_.erase(u.prefix);
      undo_.pop_back();
    }
  }

  // The namespace bound to `prefix` ("" for the default namespace).
  std::u16string Bound(const std::u16string& prefix) const {
    auto it = bindings_.find(prefix);
    if (it != bindings_.end()) return it->second.uri;
    return prefix == u"xml" ? std::u16string(kXmlNamespaceURI) : std::u16string();
  }

  // The nearest prefixed declaration of `uri` that is still in force.
  const std::u16string* PrefixFor(const std::u16string& uri) const {
    const std::u16string* best = nullptr;
    const Binding* best_binding = nullptr;
    for (const auto& [prefix, binding] : bindings_) {
      if (prefix.empty() || binding.uri != uri) continue;
      if (!best_binding || binding.depth > best_binding->depth ||
          (binding.depth == best_binding->depth && binding.order < best_binding->order)) {
        best = &prefix;
        best_binding = &binding;
      }
    }
    return best;
  }

 private:
  struct Undo {
    std::u16string prefix;
    std::optional<Binding> previous;
  };
  std::unordered_map<std::u16string, Binding> bindings_;
  std::vector<Undo> undo_;
  std::vector<std::size_t> marks_;
};

void UpdateElement(TElXMLDOMElement* element, const Scope& scope, TElXMLArena& arena) {
  const TElXMLName& name = element->Name();
  const std::u16string* uri = TElXMLDOMTree::Uri(element);
  if (!uri->empty() && scope.Bound(name.prefix) != *uri) {
    if (scope.Bound(u"") == *uri) {
      TElXMLDOMTree::SetName(element, arena.Name(u"", name.local));
    } else if (const std::u16string* prefix = scope.PrefixFor(*uri)) {
      TElXMLDOMTree::SetName(element, arena.Name(*prefix, name.local));
    }
  }
  const std::u16string& prefix = element->Name().prefix;
  if (uri->empty() || scope.Bound(prefix) == *uri) TElXMLDOMTree::SetUri(element, arena.Uri(scope.Bound(prefix)));

  for (TElXMLDOMAttr* a = element->FirstAttribute(); a; a = static_cast<TElXMLDOMAttr*>(a->NextSibling())) {
    if (a->IsNamespaceDeclaration()) continue;
    const std::u16string* attr_uri = TElXMLDOMTree::Uri(a);
    const std::u16string& attr_prefix = a->Name().prefix;
    if (attr_uri->empty() || scope.Bound(attr_prefix) == *attr_uri) {
      TElXMLDOMTree::SetUri(a, arena.Uri(attr_prefix.empty() ? std::u16string() : scope.Bound(attr_prefix)));
    } else if (const std::u16string* p = scope.PrefixFor(*attr_uri)) {
      TElXMLDOMTree::SetName(a, arena.Name(*p, a->Name().local));
    }
  }
}

}  // namespace

void TElXMLDOMTree::UpdatePrefixes(TElXMLDOMElement* element) {
  if (element->DisablePrefixUpdate()) return;
  TElXMLArena& arena = element->OwnerDocument()->Arena();
  // The declarations in scope above the element, outermost first.
  std::vector<const TElXMLDOMElement*> ancestors;
  for (TElXMLDOMNode* n = element->ParentNode(); n && n->NodeType() == ntElement; n = n->ParentNode())
    ancestors.push_back(static_cast<const TElXMLDOMElement*>(n));
  Scope scope;
  std::int32_t depth = 0;
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) scope.Push(*it, depth++);

  Walk(
      element,
      [&](TElXMLDOMNode* node) {
        auto* e = node->As<TElXMLDOMElement>();
        if (!e) return false;
        scope.Push(e, depth++);
        UpdateElement(e, scope, arena);
        return true;
      },
      [&](TElXMLDOMNode* node) {
        if (node->NodeType() == ntElement) {
          scope.Pop();
          --depth;
        }
      });
}

}  // namespace quelvo
