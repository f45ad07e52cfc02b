// The namespace fix-up: the declarations that elements made by program need
// for the names they carry, and the prefix update those declarations cause
// below them. Worked out during a walk down the tree without touching it
// (what the writers do), and applied to the tree on request (FixNamespaces,
// the prefix update on insertion).
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xmlsec/dom/xml_dom_element.h"
#include "xmlsec/dom/xml_name_pool.h"
#include "xmlsec/dom/xml_namespace_scope.h"

namespace quelvo {

class TElXMLNamespaceFixup {
 public:
  // A declaration the fix-up adds at the end of an element's attributes.
  struct Added {
    const TElXMLName* name;  // "xmlns:" + prefix, or "xmlns:" alone for the default
    const std::u16string* value;
  };

  TElXMLNamespaceFixup() = default;
  TElXMLNamespaceFixup(const TElXMLNamespaceFixup&) = delete;
  TElXMLNamespaceFixup& operator=(const TElXMLNamespaceFixup&) = delete;

  // Enters `node` (when it is an element) and its ancestor elements,
  // outermost first; `complete` fixes each of them up on the way, else
  // their declarations are taken as the tree holds them.
  void EnterPath(const TElXMLDOMNode* node, bool complete);
  // Binds the element's declarations in a new frame, then adds those it
  // needs for its own name and its attributes' names.
  void Enter(const TElXMLDOMElement* element);
  // Binds the element's declarations in a new frame, nothing more.
  void EnterAsIs(const TElXMLDOMElement* element);
  void Leave() { scope_.CloseFrame(); }
  // The prefix update of `element` (the element entered last) and its subtree.
  void UpdateSubtree(const TElXMLDOMElement* element);

  // The declarations in scope at the element entered last, as fixed up.
  const TElXMLNamespaceScope& Scope() const { return scope_; }

  // Names and namespaces as the fix-up leaves them.
  bool Changed() const { return !renamed_.empty() || !revalued_.empty() || !added_.empty(); }
  const TElXMLName& NameOf(const TElXMLDOMNode* node) const;  // element or attribute
  std::u16string_view UriOf(const TElXMLDOMNode* node) const;
  // The new value of a declaration the fix-up overwrote, or null.
  const std::u16string* NewValueOf(const TElXMLDOMAttr* attr) const;
  // The declarations added to `element`, or null.
  const std::vector<Added>* AddedTo(const TElXMLDOMElement* element) const;

  // Makes the tree as the fix-up left it (the nodes must be `document`'s).
  void Apply(TElXMLDOMDocument& document) const;

 private:
  struct Names {
    const TElXMLName* name;
    std::u16string_view uri;
  };

  void BindDeclarations(const TElXMLDOMElement* element);
  void FixUp(const TElXMLDOMElement* element);
  void Declare(const TElXMLDOMElement* element, std::u16string_view prefix, std::u16string_view uri);
  void UpdateNames(const TElXMLDOMElement* element);
  bool HasAttributeNamed(const TElXMLDOMElement* element, std::u16string_view qualified) const;
  Names& Slot(const TElXMLDOMNode* node);
  void Rename(const TElXMLDOMNode* node, std::u16string_view prefix);
  void SetUri(const TElXMLDOMNode* node, std::u16string_view uri);
  const std::u16string* Keep(std::u16string_view text);
  const TElXMLName* KeepName(std::u16string_view prefix, std::u16string_view local);

  TElXMLNamespaceScope scope_;
  std::unordered_map<const TElXMLDOMNode*, Names> renamed_;
  std::unordered_map<const TElXMLDOMAttr*, const std::u16string*> revalued_;
  std::unordered_map<const TElXMLDOMElement*, std::vector<Added>> added_;
  std::deque<std::u16string> texts_;
  TElXMLNamePool names_;
};

// In the tree: the declarations `element` and the elements below it need
// (each against the declarations above it as the tree holds them), then
// those `reference` and its ancestor elements need. For elements made by
// program before their canonical form is taken, so that later writing,
// plain or canonical, shows the same declarations.
void DeclareNamespaces(TElXMLDOMElement* element, const TElXMLDOMNode* reference);

}  // namespace quelvo
